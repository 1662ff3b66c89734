#include "screens/compose/SymbolListCtrl.h"

#include "widgets/GlobalRect.h"

#include "screens/compose/SymbolItemDelegate.h"
#include "screens/compose/SymbolPictureCache.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

CSymbolListCtrl::CSymbolListCtrl(QWidget* parent) : QListWidget(parent)
{
    // Pictures without labels in rows, a page at a time: no scroll bars.
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(kPictureSize, kPictureSize));
    setGridSize(QSize(kCellSize, kCellSize));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(false);
    setFrameShape(QFrame::Box);
    setItemDelegate(new CSymbolItemDelegate(this));
    viewport()->setCursor(Qt::PointingHandCursor);
}

int CSymbolListCtrl::Columns() const
{
    return std::max(1, contentsRect().width() / kCellSize);
}

int CSymbolListCtrl::PageSize() const
{
    return Columns() * std::max(1, contentsRect().height() / kCellSize);
}

int CSymbolListCtrl::GetPageCount() const
{
    const int symbols = static_cast<int>(m_symbols.size());
    return std::max(1, (symbols + PageSize() - 1) / PageSize());
}

void CSymbolListCtrl::ShowSymbols(std::vector<CSymbolSlot> symbols)
{
    m_symbols = std::move(symbols);
    ShowPage(0);
}

void CSymbolListCtrl::TurnPage(int pages)
{
    const int count = GetPageCount();
    ShowPage(((m_nPage + pages) % count + count) % count);
}

void CSymbolListCtrl::ShowPage(int page)
{
    clear();
    m_nPage = page;
    const int first = page * PageSize();
    const int last = std::min(first + PageSize(), static_cast<int>(m_symbols.size()));
    for (int i = first; i < last; ++i)
    {
        const QPixmap picture = m_pPictures != nullptr
                                    ? m_pPictures->GetImage(m_symbols[static_cast<std::size_t>(i)])
                                    : QPixmap();
        addItem(new QListWidgetItem(QIcon(picture), QString()));
    }
    emit PageShown();
}

std::optional<CSymbolSlot> CSymbolListCtrl::SymbolAt(int item) const
{
    if (item < 0 || item >= count())
        return std::nullopt;
    return m_symbols.at(static_cast<std::size_t>(m_nPage * PageSize() + item));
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

void CSymbolListCtrl::MoveTo(int item)
{
    if (item >= count() && GetPageCount() > 1)
    {
        TurnPage(1);
        item = 0;
    }
    else if (item < 0 && GetPageCount() > 1)
    {
        TurnPage(-1);
        item = count() - 1;
    }
    setCurrentRow(std::clamp(item, 0, count() - 1));
}

void CSymbolListCtrl::keyPressEvent(QKeyEvent* event)
{
    const int current = std::max(currentRow(), 0);
    switch (event->key())
    {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat() && !m_bDragging)
            emit Picked(currentRow());
        break;
    case Qt::Key_Right:
        MoveTo(current + 1);
        break;
    case Qt::Key_Left:
        MoveTo(current - 1);
        break;
    case Qt::Key_Down:
        if (current + Columns() < count())
            setCurrentRow(current + Columns());
        break;
    case Qt::Key_Up:
        if (current - Columns() >= 0)
            setCurrentRow(current - Columns());
        break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        TurnPage(event->key() == Qt::Key_PageDown ? 1 : -1);
        setCurrentRow(std::min(current, count() - 1));
        break;
    default:
        QListWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool CSymbolListCtrl::OverCanvas(QPoint globalPos) const
{
    return m_pCanvas != nullptr && GlobalRect(*m_pCanvas).contains(globalPos);
}

void CSymbolListCtrl::BeginDrag(int item, QPoint globalPos)
{
    m_bDragging = true;
    m_dragSymbol = SymbolAt(item);
    m_nPressedItem = -1;
    m_bTapPossible = false;
    if (m_pPictures != nullptr && m_dragSymbol)
        m_dragImage.Begin(this, m_pPictures->GetImage(*m_dragSymbol), kDragHotspot, globalPos);
}

void CSymbolListCtrl::EndDrag(QPoint globalPos)
{
    m_bDragging = false;
    m_dragImage.End();
    if (OverCanvas(globalPos) && m_dragSymbol)
        emit Dropped(*m_dragSymbol, globalPos);
    m_dragSymbol.reset();
}
