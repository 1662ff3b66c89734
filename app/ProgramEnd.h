#pragma once
// Ends the run as the quit button does when the program is told to end from
// outside: SIGTERM when the user logs out or the machine shuts down, SIGHUP,
// SIGINT (Ctrl+C), or the main window destroyed by someone else (another
// client of the display, `xdotool windowclose`). The window's close command
// still does nothing. (A lost display connection Qt ends itself, at once.)
//
// Boxes and dialogs open above the main window are closed first, as Cancel
// would close them: a worker may be waiting for a box, and the main window's
// loop cannot end while a box's loop runs inside it. Then the main window
// quits, which stops a send or a fetch under way; the caller saves the
// configuration as after the quit button.

#include "platform/gui/TerminationSignals.h"
#include "platform/gui/WindowLoss.h"

#include <QObject>
#include <QTimer>

class CVimloDlg;

class CProgramEnd : public QObject
{
    Q_OBJECT

  public:
    // Watches for the signals and for the window's end from now on. Must end
    // before the main window does.
    explicit CProgramEnd(CVimloDlg& dialog);
    ~CProgramEnd() override;

    // Whether the run is to end; the main window's loop must not start then.
    bool IsRequested() const { return m_bRequested; }
    // Ends the run from outside (what the signals and the window's end do).
    void Request();

  private:
    void OnWindowLost();
    void CloseWhatIsOpen();

    CVimloDlg& m_dialog;
    platform::CTerminationSignals m_signals;
    platform::CWindowLoss m_windowLoss;
    // Keeps closing what opens until the main window's loop has returned.
    QTimer m_closer;
    bool m_bRequested = false;
    bool m_bQuitSent = false;
    bool m_bFinished = false; // the main window's loop has been told to end
};
