#pragma once
// An X display of the test's own: an Xvfb started on a free display number
// (Xvfb picks it and says which), a connection to it, and what a test asks
// of the screen: the colour of a pixel, whether a window manager has taken
// the screen, whether the program's window sits in a window manager's frame.

#include <QByteArray>
#include <QColor>
#include <QProcess>

#include <xcb/xcb.h>

#include <chrono>

class CTestDisplay
{
  public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    // Starts the display; IsUp() says whether it came up.
    CTestDisplay();
    ~CTestDisplay();
    CTestDisplay(const CTestDisplay&) = delete;
    CTestDisplay& operator=(const CTestDisplay&) = delete;

    bool IsUp() const { return m_connection != nullptr; }
    // ":N", for DISPLAY.
    QByteArray Name() const { return m_name; }

    QColor PixelAt(int x, int y) const;
    // A window manager has set _NET_SUPPORTING_WM_CHECK on the root window.
    bool HasWindowManager() const;
    // A window manager maps a window of ours that asks to be mapped: it has
    // taken the screen and handles requests. Waits at most `limit`.
    bool WaitUntilManagerMaps(std::chrono::milliseconds limit) const;
    // A viewable window named `title` is a direct child of the root window,
    // outside any window manager's frame.
    bool HasUnframedWindow(const QByteArray& title) const;

  private:
    QByteArray WindowName(xcb_window_t window) const;

    QProcess m_server;
    QByteArray m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};
