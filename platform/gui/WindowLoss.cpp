#include "platform/gui/WindowLoss.h"

#include <QCoreApplication>
#include <QPlatformSurfaceEvent>
#include <QWidget>

#include <xcb/xproto.h>

namespace platform
{

CWindowLoss::CWindowLoss(QWidget& window) : m_window(window)
{
    m_window.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CWindowLoss::~CWindowLoss()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    m_window.removeEventFilter(this);
}

bool CWindowLoss::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // On X11 Qt takes no notice of its window being destroyed by another
    // client: the window would be gone and the program left running unseen.
    if (eventType != "xcb_generic_event_t" || m_window.internalWinId() == 0)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == static_cast<xcb_window_t>(m_window.internalWinId()))
        emit Lost();
    return false;
}

bool CWindowLoss::eventFilter(QObject* watched, QEvent* event)
{
    // The system side destroyed from within the process (QWindow::destroy()).
    if (watched == &m_window && event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        emit Lost();
    return QObject::eventFilter(watched, event);
}

} // namespace platform
