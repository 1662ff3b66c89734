#include "widgets/FocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace
{

bool IsKeyboardKey(int key)
{
    switch (key)
    {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

// What the keys act on in `widget`, in its own coordinates.
QRect PartOf(QWidget* widget)
{
    if (const auto* part = dynamic_cast<const CFocusRingPart*>(widget))
        return part->FocusPartRect();
    if (const auto* view = qobject_cast<QAbstractItemView*>(widget))
    {
        const QModelIndex current = view->currentIndex();
        if (!current.isValid())
            return widget->rect();
        const QRect row = view->visualRect(current).intersected(view->viewport()->rect());
        if (row.isEmpty())
            return widget->rect();
        return QRect(view->viewport()->mapTo(widget, row.topLeft()), row.size());
    }
    return widget->rect();
}

} // namespace

CFocusRing::CFocusRing(QWidget* window) : QWidget(window), m_pWindow(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    hide();
    window->installEventFilter(this);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &CFocusRing::FollowSoon);
}

CFocusRing::~CFocusRing()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

bool CFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWindow && event->type() == QEvent::Resize)
    {
        setGeometry(m_pWindow->rect());
        FollowSoon();
    }
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || m_pWindow == nullptr || widget->window() != m_pWindow)
        return false;
    switch (event->type())
    {
    case QEvent::KeyPress:
        if (IsKeyboardKey(static_cast<QKeyEvent*>(event)->key()))
            SetShown(true);
        FollowSoon();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!m_bScanning)
            SetShown(false);
        break;
    default:
        break;
    }
    return false;
}

void CFocusRing::FollowSoon()
{
    // After the event has been handled: the current row moves in the list's own key handling.
    if (m_bFollowPending)
        return;
    m_bFollowPending = true;
    QTimer::singleShot(0, this,
                       [this]
                       {
                           m_bFollowPending = false;
                           Follow();
                       });
}

void CFocusRing::Follow()
{
    QRect target;
    QWidget* focus = m_pWindow != nullptr ? m_pWindow->focusWidget() : nullptr;
    if (m_pWindow != nullptr && focus != nullptr && focus->window() == m_pWindow && focus->isVisible())
    {
        const QRect part = m_bWhole ? focus->rect() : PartOf(focus);
        target = QRect(focus->mapTo(m_pWindow, part.topLeft()), part.size());
    }
    if (target != m_target)
    {
        m_target = target;
        update();
    }
    if (m_bShown)
        raise();
}

void CFocusRing::SetScanning(bool scanning)
{
    m_bScanning = scanning;
    if (scanning)
        SetShown(true);
    else
        SetWhole(false);
}

void CFocusRing::SetWhole(bool whole)
{
    if (whole == m_bWhole)
        return;
    m_bWhole = whole;
    Follow();
}

void CFocusRing::SetShown(bool shown)
{
    if (shown == m_bShown)
        return;
    m_bShown = shown;
    setVisible(shown);
    if (shown)
        Follow();
}

void CFocusRing::paintEvent(QPaintEvent*)
{
    if (m_target.isEmpty())
        return;
    QPainter painter(this);
    // A frame `thickness` pixels wide just inside `rect`.
    const auto frame = [&painter](const QRect& rect, int thickness, const QColor& colour)
    {
        painter.fillRect(rect.left(), rect.top(), rect.width(), thickness, colour);
        painter.fillRect(rect.left(), rect.bottom() - thickness + 1, rect.width(), thickness, colour);
        painter.fillRect(rect.left(), rect.top(), thickness, rect.height(), colour);
        painter.fillRect(rect.right() - thickness + 1, rect.top(), thickness, rect.height(), colour);
    };
    // Black, yellow, black: seen on the blue screens and on the white canvas alike.
    const int outer = kGap + 2 * kEdge + kWidth;
    const QRect rect = m_target.adjusted(-outer, -outer, outer, outer);
    frame(rect, kEdge, Qt::black);
    frame(rect.adjusted(kEdge, kEdge, -kEdge, -kEdge), kWidth, kYellow);
    const int inner = kEdge + kWidth;
    frame(rect.adjusted(inner, inner, -inner, -inner), kEdge, Qt::black);
}
