#include "platform/gui/MapReminder.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace platform
{

namespace
{

constexpr std::string_view kRequestFrameExtents = "_NET_REQUEST_FRAME_EXTENTS";

xcb_connection_t* X11Connection()
{
    const auto* x11 =
        qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

} // namespace

CMapReminder::CMapReminder(QWidget& window) : m_window(window)
{
    m_ticks.setInterval(kInterval);
    connect(&m_ticks, &QTimer::timeout, this, &CMapReminder::OnTick);
    m_window.installEventFilter(this);
}

CMapReminder::~CMapReminder()
{
    m_window.removeEventFilter(this);
}

bool CMapReminder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && !m_bExposed)
    {
        // The first tick comes an interval after the show: a window manager
        // that is ready maps the window before then, and hears nothing.
        if (event->type() == QEvent::Show)
            m_ticks.start();
        else if (event->type() == QEvent::Hide)
            m_ticks.stop();
    }
    return QObject::eventFilter(watched, event);
}

void CMapReminder::OnTick()
{
    const QWindow* handle = m_window.windowHandle();
    if (handle != nullptr && handle->isExposed())
    {
        m_bExposed = true;
        m_ticks.stop();
        return;
    }
    if (m_nSent >= kLimit || !Remind())
        m_ticks.stop();
}

bool CMapReminder::Remind()
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr || m_window.internalWinId() == 0)
        return false;
    const auto window = static_cast<xcb_window_t>(m_window.internalWinId());
    if (m_requestAtom == 0)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(kRequestFrameExtents.size()),
                            kRequestFrameExtents.data()),
            nullptr);
        if (reply == nullptr)
            return false;
        m_requestAtom = reply->atom;
        std::free(reply);
    }
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (tree == nullptr)
        return false;
    const xcb_window_t root = tree->root;
    std::free(tree);

    // Sent the way a client sends its messages to the window manager: to
    // the root window, for those who redirect its children.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_requestAtom;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    ++m_nSent;
    return true;
}

} // namespace platform
