#include "screens/compose/MessageCanvas.h"

#include "widgets/GlobalRect.h"

#include "model/Session.h"
#include "model/User.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Text.h"
#include "screens/compose/SymbolPictureCache.h"
#include "widgets/Colours.h"
#include "widgets/WordFont.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace
{

const QColor kSlotGrey(128, 128, 128);
const QColor kFreeGreen(0, 128, 0);
const QColor kTakenRed(255, 0, 0);
const QColor kChosenOrange(255, 140, 0);

// A one-pixel outline on the pixels of `rect` grown by `grow` on every side.
void Outline(QPainter& painter, const QRect& rect, int grow, const QColor& colour)
{
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(-grow, -grow, grow - 1, grow - 1));
}

} // namespace

CMessageCanvas::CMessageCanvas(CTapPlacing& taps, const CSymbolPictureCache& pictures, CSession& session,
                               QWidget* parent)
    : QWidget(parent), m_taps(taps), m_pictures(pictures), m_session(session)
{
    setObjectName(QStringLiteral("canvas"));
    setFocusPolicy(Qt::StrongFocus);
    m_headingFont.setFamily(platform::KidsFamily());
    m_headingFont.setPixelSize(40);
    m_headingFont.setWeight(QFont::Thin);
    m_headingFont.setStyleHint(QFont::Decorative);
    // Two rows of six, 130 pixels apart, the lower row 130 pixels below the upper.
    for (int i = 0; i < kSlotCount; ++i)
    {
        const int left = 30 + (i % 6) * 130;
        const int top = i < 6 ? 70 : 200;
        m_arrSlots[static_cast<std::size_t>(i)].m_rect = QRect(left, top, kSlotSize, kSlotSize);
    }
}

int CMessageCanvas::SlotAt(QPoint point) const
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_arrSlots[static_cast<std::size_t>(i)].m_rect.contains(point))
            return i;
    }
    return -1;
}

std::array<std::optional<CSymbolSlot>, CMessageCanvas::kSlotCount> CMessageCanvas::GetSymbols() const
{
    std::array<std::optional<CSymbolSlot>, kSlotCount> symbols;
    for (std::size_t i = 0; i < m_arrSlots.size(); ++i)
    {
        if (!m_arrSlots[i].m_bEmpty)
            symbols[i] = CSymbolSlot{m_arrSlots[i].m_nCategory, m_arrSlots[i].m_nImage};
    }
    return symbols;
}

bool CMessageCanvas::IsEmpty() const
{
    return std::all_of(m_arrSlots.begin(), m_arrSlots.end(),
                       [](const CCanvasSlot& slot) { return slot.m_bEmpty; });
}

void CMessageCanvas::Clear()
{
    for (CCanvasSlot& slot : m_arrSlots)
    {
        slot.m_bEmpty = 1;
        slot.m_nImage = -1;
    }
    m_nHighlighted = -1;
    m_nSelected = -1;
    update();
}

bool CMessageCanvas::PlaceInFirstEmpty(CSymbolSlot symbol)
{
    const auto free = std::find_if(m_arrSlots.begin(), m_arrSlots.end(),
                                   [](const CCanvasSlot& slot) { return slot.m_bEmpty; });
    if (free == m_arrSlots.end())
        return false;
    DropOn(symbol.nImage, symbol.nCategory, static_cast<int>(free - m_arrSlots.begin()), false);
    return true;
}

void CMessageCanvas::RemoveSelected()
{
    if (m_nSelected < 0)
        return;
    CCanvasSlot& removed = m_arrSlots[static_cast<std::size_t>(m_nSelected)];
    removed.m_bEmpty = 1;
    removed.m_nImage = -1;
    m_nSelected = -1;
    update();
    if (IsEmpty())
        emit Emptied();
}

void CMessageCanvas::DropFromList(CSymbolSlot symbol, QPoint globalPos)
{
    Drop(symbol.nImage, symbol.nCategory, mapFromGlobal(globalPos), false);
}

void CMessageCanvas::Hover(QPoint globalPos)
{
    HighlightAt(mapFromGlobal(globalPos));
}

void CMessageCanvas::HighlightAt(QPoint point)
{
    const int slot = SlotAt(point);
    if (slot != m_nHighlighted)
    {
        m_nHighlighted = slot;
        update();
    }
}

void CMessageCanvas::Drop(int image, int category, QPoint point, bool fromInside)
{
    DropOn(image, category, SlotAt(point), fromInside);
}

void CMessageCanvas::DropOn(int image, int category, int target, bool fromInside)
{
    m_nHighlighted = -1;
    m_nSelected = -1;
    update();
    if (target < 0 || category < 0 || category >= kCategoryCount)
        return;
    // Clicked, or put back where it was: the place keeps it, and it is said again.
    if (target == m_nDragSlot)
    {
        emit WordWanted(CSymbolSlot{category, image});
        return;
    }
    CCanvasSlot& slot = m_arrSlots[static_cast<std::size_t>(target)];
    slot.m_nImage = image;
    slot.m_nCategory = category;
    slot.m_bEmpty = 0;
    platform::PlaySoundFile(platform::FromFilePath(m_session.GetShippedFolder()) +
                            QStringLiteral("Sounds/drop.wav"));
    emit WordWanted(CSymbolSlot{category, image});
    if (fromInside)
    {
        CCanvasSlot& left = m_arrSlots[static_cast<std::size_t>(m_nDragSlot)];
        left.m_bEmpty = 1;
        left.m_nImage = -1;
        left.m_nCategory = -1;
        m_nDragSlot = -1;
    }
}

// A tap: on a placed symbol it chooses that symbol, or lets it go again; on
// another place it moves the chosen one there, as a drag would; anywhere
// else it lets the chosen one go.
void CMessageCanvas::Tap(int slot)
{
    if (slot < 0 || (m_nSelected < 0 && m_arrSlots[static_cast<std::size_t>(slot)].m_bEmpty))
    {
        m_nSelected = -1;
        update();
        return;
    }
    if (m_nSelected < 0 || m_nSelected == slot)
    {
        const CCanvasSlot& tapped = m_arrSlots[static_cast<std::size_t>(slot)];
        m_nSelected = m_nSelected == slot ? -1 : slot;
        update();
        emit WordWanted(CSymbolSlot{tapped.m_nCategory, tapped.m_nImage});
        return;
    }
    const CCanvasSlot& chosen = m_arrSlots[static_cast<std::size_t>(m_nSelected)];
    m_nDragSlot = m_nSelected;
    DropOn(chosen.m_nImage, chosen.m_nCategory, slot, true);
    m_nDragSlot = -1;
}

void CMessageCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_bDragging)
        return;
    const QPoint point = event->position().toPoint();
    m_bTapPossible = true;
    m_tapPressPos = point;
    for (int i = 0; i < kSlotCount; ++i)
    {
        const CCanvasSlot& slot = m_arrSlots[static_cast<std::size_t>(i)];
        if (slot.m_bEmpty || !slot.m_rect.contains(point) || slot.m_nCategory < 0)
            continue;
        m_bDragging = true;
        m_nDragImage = slot.m_nImage;
        m_nDragSlot = i;
        m_dragImage.Begin(this, m_pictures.GetImage({slot.m_nCategory, slot.m_nImage}), kDragHotspot,
                          event->globalPosition().toPoint());
        return;
    }
}

void CMessageCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->position().toPoint() - m_tapPressPos).manhattanLength() >= QApplication::startDragDistance())
        m_bTapPossible = false;
    if (!m_bDragging)
        return;
    m_dragImage.Move(event->globalPosition().toPoint());
    HighlightAt(event->position().toPoint());
}

void CMessageCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool tap = m_bTapPossible;
    m_bTapPossible = false;
    if (tap && m_taps.IsOn())
    {
        // A press on a placed symbol began a drag; a tap is not one.
        if (m_bDragging)
        {
            m_bDragging = false;
            m_dragImage.End();
        }
        m_nDragImage = -1;
        m_nDragSlot = -1;
        m_nHighlighted = -1;
        update();
        const int slot = SlotAt(event->position().toPoint());
        if (!m_taps.Take())
            return;
        if (slot >= 0)
            m_nCurrent = slot;
        Tap(slot);
        return;
    }
    if (!m_bDragging)
        return;
    m_bDragging = false;
    m_dragImage.End();
    const QPoint point = event->position().toPoint();
    if (rect().contains(point))
    {
        Drop(m_nDragImage, m_arrSlots[static_cast<std::size_t>(m_nDragSlot)].m_nCategory, point, true);
    }
    else if (m_pSymbolList != nullptr &&
             GlobalRect(*m_pSymbolList).contains(event->globalPosition().toPoint()))
    {
        CCanvasSlot& removed = m_arrSlots[static_cast<std::size_t>(m_nDragSlot)];
        removed.m_bEmpty = 1;
        removed.m_nImage = -1;
        m_nDragSlot = -1;
        m_nHighlighted = -1;
        m_nSelected = -1;
        update();
        if (IsEmpty())
            emit Emptied();
    }
    m_nDragImage = -1;
    m_nDragSlot = -1;
}

void CMessageCanvas::ShowScanItem(int item)
{
    if (item < 0 || item >= kSlotCount || item == m_nCurrent)
        return;
    m_nCurrent = item;
    update();
}

// The arrows go through the places in reading order, up and down between the
// rows; Space or Enter taps the current place.
void CMessageCanvas::keyPressEvent(QKeyEvent* event)
{
    const int row = kSlotCount / 2;
    int current = m_nCurrent;
    switch (event->key())
    {
    case Qt::Key_Left:
        current = std::max(0, current - 1);
        break;
    case Qt::Key_Right:
        current = std::min(kSlotCount - 1, current + 1);
        break;
    case Qt::Key_Up:
        current = current >= row ? current - row : current;
        break;
    case Qt::Key_Down:
        current = current < row ? current + row : current;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat() && !m_bDragging)
            Tap(m_nCurrent);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (current != m_nCurrent)
    {
        m_nCurrent = current;
        update();
    }
}

void CMessageCanvas::PrepareWordFont()
{
    if (!m_wordFont)
        m_wordFont = WordFont(kWordHeight);
}

void CMessageCanvas::DrawWordUnder(QPainter& painter, const QRect& slot, const QString& word) const
{
    // In the gap below the place, as wide as the place and its arrow, so that
    // a long word still fits; a longer one is cut with an ellipsis. The
    // letters' ink, not the face's tall line, fills the gap.
    if (!m_wordFont)
        return;
    const QRect room(slot.left() - kWordOverhang, slot.bottom() + 1, kSlotSize + 2 * kWordOverhang,
                     kWordHeight);
    painter.setFont(*m_wordFont);
    painter.setPen(kFrameBlue);
    const QFontMetrics metrics = painter.fontMetrics();
    const QString shown = metrics.elidedText(word, Qt::ElideRight, room.width());
    const int x = room.left() + (room.width() - metrics.horizontalAdvance(shown)) / 2;
    painter.drawText(QPoint(x, room.top() - WordInk(*m_wordFont).top()), shown);
}

void CMessageCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (int grow = 0; grow < 4; ++grow)
        Outline(painter, rect(), -grow, kFrameBlue);

    painter.setFont(m_headingFont);
    painter.setPen(kFrameBlue);
    const CUser* recipient = m_session.GetRecipient();
    const QString name = recipient != nullptr ? platform::FromCp1252(recipient->GetName()) : QString();
    painter.drawText(30, 10 + painter.fontMetrics().ascent(), QStringLiteral("Til: ") + name);

    for (int i = 0; i < kSlotCount; ++i)
    {
        const CCanvasSlot& slot = m_arrSlots[static_cast<std::size_t>(i)];
        const QRect& r = slot.m_rect;
        const int right = r.left() + kSlotSize;
        // The arrowhead after each place shows the reading order.
        painter.setPen(kSlotGrey);
        painter.drawLine(right + 5, r.top() + 60, right + 15, r.top() + 50);
        painter.drawLine(right + 15, r.top() + 50, right + 5, r.top() + 40);
        painter.drawLine(right + 5, r.top() + 40, right + 5, r.top() + 60);
        if (i == m_nHighlighted)
        {
            const QColor colour = slot.m_bEmpty ? kFreeGreen : kTakenRed;
            for (int grow = 0; grow < 3; ++grow)
                Outline(painter, r, grow, colour);
        }
        else if (i == m_nSelected)
        {
            for (int grow = 0; grow < 5; ++grow)
                Outline(painter, r, grow, kChosenOrange);
        }
        else
        {
            Outline(painter, r, 0, kSlotGrey);
        }
        if (!slot.m_bEmpty && slot.m_nCategory >= 0 && slot.m_nCategory < kCategoryCount)
        {
            m_pictures.Draw(painter, {slot.m_nCategory, slot.m_nImage}, r.topLeft() + QPoint(3, 3));
            const QString word = m_wordOf ? m_wordOf({slot.m_nCategory, slot.m_nImage}) : QString();
            if (!word.isEmpty())
                DrawWordUnder(painter, r, word);
        }
    }
}
