#pragma once
// The row of symbols along the top of the compose screen, from which a child
// drags a symbol onto the message canvas, or taps one. The symbol stays in
// the list; any number of copies can be placed.
//
// A category may hold more symbols than the row has room for: the row shows
// them a page at a time, in two rows of pictures, and the screen's large
// arrows beside it turn the pages. The arrow keys go on to the next or the
// previous page at the row's ends, and Page Up and Page Down turn a page.
// The pages go round: after the last comes the first again. Items are the
// symbols of the page shown, so the scan and the keys work a page as a list.

#include "model/EncodeSymbolLine.h"
#include "platform/gui/DragImage.h"
#include "widgets/Scanner.h"

#include <QListWidget>

#include <optional>
#include <vector>

class CSymbolPictureCache;

class CSymbolListCtrl : public QListWidget, public CScanGroup
{
    Q_OBJECT

  public:
    // Where the pointer holds the drag picture: inside it, a little left of
    // and above its middle, so that the slot under the pointer stays in sight.
    static constexpr QPoint kDragHotspot{73, 41};
    // Each symbol's picture in the row, and the square it stands in.
    static constexpr int kPictureSize = 64;
    static constexpr int kCellSize = 71;

    explicit CSymbolListCtrl(QWidget* parent);

    // The message canvas: drags report the pointer over it and drops on it.
    void SetCanvas(const QWidget* canvas) { m_pCanvas = canvas; }
    // Where the pictures come from.
    void SetPictures(const CSymbolPictureCache* pictures) { m_pPictures = pictures; }

    // Shows `symbols` (a category's, or the core words), from the first page.
    void ShowSymbols(std::vector<CSymbolSlot> symbols);
    // The symbol of item `item` of the page shown; none outside it.
    std::optional<CSymbolSlot> SymbolAt(int item) const;

    // How many symbols a page holds, and which page is shown of how many.
    int PageSize() const;
    int GetPage() const { return m_nPage; }
    int GetPageCount() const;
    // Turns `pages` pages on (back when negative), round past either end.
    void TurnPage(int pages);

    bool IsDragging() const { return m_bDragging; }
    // Scanning stays on the symbols after a pick: a message has several.
    int ScanItemCount() const override { return count(); }
    void ShowScanItem(int item) override;
    bool ScanStaysAfterPick() const override { return true; }
    const platform::CDragImage& GetDragImage() const { return m_dragImage; }

  signals:
    // The pointer of a drag is over the canvas (screen coordinates).
    void DraggedOver(QPoint globalPos);
    // A symbol of the row was released over the canvas.
    void Dropped(CSymbolSlot symbol, QPoint globalPos);
    // The list was clicked without a drag: on item `item`, or on no item (-1).
    void Tapped(int item);
    // Space or Enter on item `item` (-1 when the list has no current item).
    void Picked(int item);
    // Another page, or other symbols, are shown.
    void PageShown();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ShowPage(int page);
    int Columns() const;
    // The keys: on to item `item` of the page, or of the next or previous one past its ends.
    void MoveTo(int item);
    void BeginDrag(int item, QPoint globalPos);
    void EndDrag(QPoint globalPos);
    bool OverCanvas(QPoint globalPos) const;

    const QWidget* m_pCanvas = nullptr;
    const CSymbolPictureCache* m_pPictures = nullptr;
    std::vector<CSymbolSlot> m_symbols;
    int m_nPage = 0;
    bool m_bDragging = false;
    std::optional<CSymbolSlot> m_dragSymbol; // the symbol being dragged
    int m_nPressedItem = -1;                 // the item a left press went down on, before a drag starts
    QPoint m_pressPos;
    bool m_bTapPossible = false; // the left button is down and has hardly moved
    platform::CDragImage m_dragImage;
};
