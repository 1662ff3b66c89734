#include "screens/compose/SymbolListCtrl.h"

#include "widgets/GlobalRect.h"

#include "platform/gui/ImageList.h"
#include "screens/compose/SymbolItemDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

CSymbolListCtrl::CSymbolListCtrl(QWidget* parent) : QListWidget(parent)
{
    // Large pictures without labels in one row, scrolled sideways.
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(100, 100));
    setGridSize(QSize(112, 112));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(false);
    setFrameShape(QFrame::Box);
    setItemDelegate(new CSymbolItemDelegate(this));
    viewport()->setCursor(Qt::PointingHandCursor);
}

void CSymbolListCtrl::ShowImages(const platform::CImageList& images, int count)
{
    clear();
    m_pImages = &images;
    for (int i = 0; i < count; ++i)
        addItem(new QListWidgetItem(QIcon(images.GetImage(i)), QString()));
}

void CSymbolListCtrl::ShowScanItem(int item)
{
    const QModelIndex index = model()->index(item, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
}

void CSymbolListCtrl::mousePressEvent(QMouseEvent* event)
{
    // The right button ends a drag as a release does.
    if (m_bDragging)
    {
        if (event->button() == Qt::RightButton)
            EndDrag(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton)
    {
        const QListWidgetItem* pressed = itemAt(event->position().toPoint());
        m_nPressedItem = pressed != nullptr ? row(pressed) : -1;
        m_pressPos = event->position().toPoint();
        m_bTapPossible = true;
    }
    QListWidget::mousePressEvent(event);
}

// Two quick taps are two taps here (the compose screen's filter decides
// which count), and the second press may begin a drag as any press does.
void CSymbolListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                      event->pointingDevice());
    mousePressEvent(&press);
}

void CSymbolListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    if ((event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_bTapPossible = false;
    if (!m_bDragging && m_nPressedItem >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        BeginDrag(m_nPressedItem, global);
    if (!m_bDragging)
    {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    m_dragImage.Move(global);
    if (OverCanvas(global))
        emit DraggedOver(global);
}

void CSymbolListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const int tapped = m_nPressedItem;
    const bool tap = m_bTapPossible && !m_bDragging && event->button() == Qt::LeftButton;
    m_nPressedItem = -1;
    m_bTapPossible = false;
    if (m_bDragging && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        EndDrag(event->globalPosition().toPoint());
    // The list view saw the press and must see the release too.
    QListWidget::mouseReleaseEvent(event);
    if (tap)
        emit Tapped(tapped);
}

void CSymbolListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        if (!event->isAutoRepeat() && !m_bDragging)
            emit Picked(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool CSymbolListCtrl::OverCanvas(QPoint globalPos) const
{
    return m_pCanvas != nullptr && GlobalRect(*m_pCanvas).contains(globalPos);
}

void CSymbolListCtrl::BeginDrag(int item, QPoint globalPos)
{
    m_bDragging = true;
    m_nDragItem = item;
    m_nPressedItem = -1;
    m_bTapPossible = false;
    if (m_pImages != nullptr)
        m_dragImage.Begin(this, m_pImages->GetImage(item), kDragHotspot, globalPos);
}

void CSymbolListCtrl::EndDrag(QPoint globalPos)
{
    m_bDragging = false;
    m_dragImage.End();
    if (OverCanvas(globalPos))
        emit Dropped(m_nDragItem, globalPos);
    m_nDragItem = -1;
}
