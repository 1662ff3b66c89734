#pragma once
// A window manager for tests that acts on what it has read only when
// something more reaches it, as openbox 3.6 does with requests that came in
// while it was starting: it takes the screen (redirects the map and
// configure requests of the root window's children) and always holds the
// newest event it has read; each new event first carries out the ones it
// holds. A window whose map request is the last thing the manager hears
// stays unmapped until something else reaches the manager.

#include <xcb/xcb.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class CLateWindowManager
{
  public:
    // Connects to `display` and takes the screen; IsRunning() says whether it could.
    explicit CLateWindowManager(const char* display);
    ~CLateWindowManager();
    CLateWindowManager(const CLateWindowManager&) = delete;
    CLateWindowManager& operator=(const CLateWindowManager&) = delete;

    bool IsRunning() const { return m_thread.joinable(); }
    // How many map requests it has carried out.
    int GetMapped() const { return m_nMapped; }

  private:
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

    void Run();
    void CarryOut(const xcb_generic_event_t& event);

    xcb_connection_t* m_connection = nullptr;
    std::atomic<bool> m_bStop = false;
    std::atomic<int> m_nMapped = 0;
    std::thread m_thread;
};
