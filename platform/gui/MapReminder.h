#pragma once
// Keeps a window manager that is still starting from sitting on a
// top-level window's map request.
//
// A window manager that takes over the screen while the program maps its
// window can read the map request during its own start and then wait for
// its next event before acting on it (openbox 3.6 does): the window stays
// unmapped and the screen black until something else reaches the window
// manager, such as a click. Until the window is first exposed, this sends
// the window manager a harmless request for the window's frame extents
// (_NET_REQUEST_FRAME_EXTENTS, meant for windows not yet mapped) at every
// tick, so that it wakes, reads what it has queued and maps the window.
// It does nothing on platforms other than X11, once the window has been
// exposed and after kLimit reminders; with no window manager the request
// reaches no one.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>

class QWidget;

namespace platform
{

class CMapReminder : public QObject
{
    Q_OBJECT

  public:
    // A reminder every quarter second: a window manager that sat on the
    // request maps the window well within a second of its own start.
    static constexpr std::chrono::milliseconds kInterval{250};
    // A window manager's own start is over within seconds; one that still
    // has not mapped the window after this many reminders is not starting
    // but keeps it unmapped on purpose, or cannot be woken.
    static constexpr int kLimit = 240;

    // Watches `window` (a top-level widget) from its next show until it is
    // first exposed; must end before the window does.
    explicit CMapReminder(QWidget& window);
    ~CMapReminder() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnTick();
    // Sends one request to the root window; false when there is no X11
    // display to send it on.
    bool Remind();

    QWidget& m_window;
    QTimer m_ticks;
    std::uint32_t m_requestAtom = 0; // _NET_REQUEST_FRAME_EXTENTS, looked up once
    int m_nSent = 0;
    bool m_bExposed = false;
};

} // namespace platform
