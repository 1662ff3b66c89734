#include "LateWindowManager.h"

#include <poll.h>

#include <cstdlib>

namespace
{

constexpr int kPollMs = 50;

} // namespace

CLateWindowManager::CLateWindowManager(const char* display)
{
    m_connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(m_connection) != 0)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    // Only one client can redirect: this fails when another manager runs.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(m_connection, xcb_change_window_attributes_checked(m_connection, root,
                                                                             XCB_CW_EVENT_MASK, &events)),
        &std::free);
    if (error == nullptr)
        m_thread = std::thread([this] { Run(); });
}

CLateWindowManager::~CLateWindowManager()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    xcb_disconnect(m_connection);
}

void CLateWindowManager::Run()
{
    std::vector<Event> held;
    pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    while (!m_bStop && xcb_connection_has_error(m_connection) == 0)
    {
        Event event(xcb_poll_for_event(m_connection), &std::free);
        if (event == nullptr)
        {
            poll(&socket, 1, kPollMs);
            continue;
        }
        for (const Event& earlier : held)
            CarryOut(*earlier);
        held.clear();
        held.push_back(std::move(event));
        xcb_flush(m_connection);
    }
}

void CLateWindowManager::CarryOut(const xcb_generic_event_t& event)
{
    switch (event.response_type & ~0x80)
    {
    case XCB_MAP_REQUEST:
        xcb_map_window(m_connection, reinterpret_cast<const xcb_map_request_event_t&>(event).window);
        ++m_nMapped;
        break;
    case XCB_CONFIGURE_REQUEST:
    {
        const auto& request = reinterpret_cast<const xcb_configure_request_event_t&>(event);
        // The values in the order of their bits in the mask.
        std::vector<std::uint32_t> values;
        const auto add = [&](std::uint16_t bit, std::uint32_t value)
        {
            if ((request.value_mask & bit) != 0)
                values.push_back(value);
        };
        add(XCB_CONFIG_WINDOW_X, static_cast<std::uint32_t>(request.x));
        add(XCB_CONFIG_WINDOW_Y, static_cast<std::uint32_t>(request.y));
        add(XCB_CONFIG_WINDOW_WIDTH, request.width);
        add(XCB_CONFIG_WINDOW_HEIGHT, request.height);
        add(XCB_CONFIG_WINDOW_BORDER_WIDTH, request.border_width);
        add(XCB_CONFIG_WINDOW_SIBLING, request.sibling);
        add(XCB_CONFIG_WINDOW_STACK_MODE, request.stack_mode);
        xcb_configure_window(m_connection, request.window, request.value_mask, values.data());
        break;
    }
    default:
        break;
    }
}
