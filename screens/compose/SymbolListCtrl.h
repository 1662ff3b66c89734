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

// Where the dragged symbols go: the compose screen.
class CSymbolDropTarget
{
  public:
    virtual ~CSymbolDropTarget() = default;
    // The canvas, in screen coordinates.
    virtual QRect CanvasGlobalRect() const = 0;
    // The pointer is over the canvas during a drag.
    virtual void OnDragOver(QPoint globalPos) = 0;
    // Item `item` of the list was released over the canvas.
    virtual void OnDropSymbol(int item, QPoint globalPos) = 0;
    // The list was clicked without a drag: on item `item`, or on no item (-1).
    virtual void OnTapSymbol(int item) = 0;
    // Space or Enter on item `item` (-1 when the list has no current item).
    virtual void OnPickSymbol(int item) = 0;
};

class CSymbolListCtrl : public QListWidget, public CScanGroup
{
    Q_OBJECT

  public:
    // Where the pointer holds the drag picture: inside it, a little left of
    // and above its middle, so that the slot under the pointer stays in sight.
    static constexpr QPoint kDragHotspot{73, 41};

    CSymbolListCtrl(CSymbolDropTarget& owner, QWidget* parent);

    // Shows the pictures of one category, item k showing picture k.
    void ShowImages(const platform::CImageList& images, int count);

    bool IsDragging() const { return m_bDragging; }
    // Scanning stays on the symbols after a pick: a message has several.
    int ScanItemCount() const override { return count(); }
    void ShowScanItem(int item) override;
    bool ScanStaysAfterPick() const override { return true; }
    const platform::CDragImage& GetDragImage() const { return m_dragImage; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BeginDrag(int item, QPoint globalPos);
    void EndDrag(QPoint globalPos);

    CSymbolDropTarget& m_owner;
    const platform::CImageList* m_pImages = nullptr;
    bool m_bDragging = false;
    int m_nDragItem = -1;
    int m_nPressedItem = -1; // the item a left press went down on, before a drag starts
    QPoint m_pressPos;
    bool m_bTapPossible = false; // the left button is down and has hardly moved
    platform::CDragImage m_dragImage;
};
