#pragma once
// The row of symbols along the top of the compose screen, from which a child
// drags a symbol onto the message canvas, or taps one. The symbol stays in
// the list; any number of copies can be placed.

#include "platform/gui/DragImage.h"
#include "widgets/Scanner.h"

#include <QListWidget>

namespace platform
{
class CImageList;
}

class CSymbolListCtrl : public QListWidget, public CScanGroup
{
    Q_OBJECT

  public:
    // Where the pointer holds the drag picture: inside it, a little left of
    // and above its middle, so that the slot under the pointer stays in sight.
    static constexpr QPoint kDragHotspot{73, 41};

    explicit CSymbolListCtrl(QWidget* parent);

    // The message canvas: drags report the pointer over it and drops on it.
    void SetCanvas(const QWidget* canvas) { m_pCanvas = canvas; }

    // Shows the pictures of one category, item k showing picture k.
    void ShowImages(const platform::CImageList& images, int count);

    bool IsDragging() const { return m_bDragging; }
    // Scanning stays on the symbols after a pick: a message has several.
    int ScanItemCount() const override { return count(); }
    void ShowScanItem(int item) override;
    bool ScanStaysAfterPick() const override { return true; }
    const platform::CDragImage& GetDragImage() const { return m_dragImage; }

  signals:
    // The pointer of a drag is over the canvas (screen coordinates).
    void DraggedOver(QPoint globalPos);
    // Item `item` was released over the canvas.
    void Dropped(int item, QPoint globalPos);
    // The list was clicked without a drag: on item `item`, or on no item (-1).
    void Tapped(int item);
    // Space or Enter on item `item` (-1 when the list has no current item).
    void Picked(int item);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BeginDrag(int item, QPoint globalPos);
    void EndDrag(QPoint globalPos);
    bool OverCanvas(QPoint globalPos) const;

    const QWidget* m_pCanvas = nullptr;
    const platform::CImageList* m_pImages = nullptr;
    bool m_bDragging = false;
    int m_nDragItem = -1;
    int m_nPressedItem = -1; // the item a left press went down on, before a drag starts
    QPoint m_pressPos;
    bool m_bTapPossible = false; // the left button is down and has hardly moved
    platform::CDragImage m_dragImage;
};
