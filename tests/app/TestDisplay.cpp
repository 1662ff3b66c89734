#include "TestDisplay.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace
{

constexpr int kStartLimitMs = 20000;
constexpr std::chrono::milliseconds kPoll{50};

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> Owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name)
{
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
}

} // namespace

CTestDisplay::CTestDisplay()
{
    // -displayfd: Xvfb takes a free display number itself and writes it
    // once it accepts connections, so tests running at once never share one.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted())
        return;
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(kStartLimitMs))
        number += m_server.readAllStandardOutput();
    if (!number.contains('\n'))
        return;
    m_name = ":" + number.trimmed();
    xcb_connection_t* connection = xcb_connect(m_name.constData(), nullptr);
    if (xcb_connection_has_error(connection) != 0)
    {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

CTestDisplay::~CTestDisplay()
{
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
    if (m_server.state() != QProcess::NotRunning)
    {
        m_server.terminate();
        if (!m_server.waitForFinished())
            m_server.kill();
    }
}

QColor CTestDisplay::PixelAt(int x, int y) const
{
    const auto image = Owned(xcb_get_image_reply(m_connection,
                                                 xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                               m_root, static_cast<std::int16_t>(x),
                                                               static_cast<std::int16_t>(y), 1, 1, ~0U),
                                                 nullptr));
    if (image == nullptr || xcb_get_image_data_length(image.get()) < 4)
        return {};
    // 24-bit depth in 32-bit pixels, little-endian: blue, green, red.
    const std::uint8_t* pixel = xcb_get_image_data(image.get());
    return QColor(pixel[2], pixel[1], pixel[0]);
}

bool CTestDisplay::HasWindowManager() const
{
    const xcb_atom_t check = Atom(m_connection, "_NET_SUPPORTING_WM_CHECK");
    const auto reply = Owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return reply != nullptr && xcb_get_property_value_length(reply.get()) == 4;
}

bool CTestDisplay::WaitUntilManagerMaps(std::chrono::milliseconds limit) const
{
    const xcb_window_t probe = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(m_connection, probe);
    xcb_flush(m_connection);
    const xcb_atom_t request = Atom(m_connection, "_NET_REQUEST_FRAME_EXTENTS");
    bool mapped = false;
    QElapsedTimer waited;
    waited.start();
    while (!mapped && waited.elapsed() < limit.count())
    {
        const auto attributes = Owned(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, probe), nullptr));
        mapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (!mapped)
        {
            // A manager that is still starting may hold the request until it hears more.
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = probe;
            message.type = request;
            xcb_send_event(m_connection, 0, m_root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(m_connection);
            QThread::msleep(static_cast<unsigned long>(kPoll.count()));
        }
    }
    xcb_destroy_window(m_connection, probe);
    xcb_flush(m_connection);
    return mapped;
}

QByteArray CTestDisplay::WindowName(xcb_window_t window) const
{
    const auto reply = Owned(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr));
    if (reply == nullptr)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

bool CTestDisplay::HasUnframedWindow(const QByteArray& title) const
{
    const auto tree =
        Owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (tree == nullptr)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
    {
        const auto attributes = Owned(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            WindowName(children[i]) == title)
            return true;
    }
    return false;
}
