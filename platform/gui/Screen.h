#pragma once
// A screen of the main window and the navigation messages between them.
//
// The main window asks the current screen where Back and Next lead (UM_NEXT)
// and tells a screen it has become current (UM_ACTIVATE); screens switch the
// two buttons (UM_ENABLENEXT, UM_DISABLENEXT); worker threads report progress
// to their screen (UM_PROGRESS, posted). Each message is a typed call here.

#include <QWidget>

namespace platform
{

// The seven screens by index: the number a screen answers to UM_NEXT.
enum ScreenIndex : int
{
    Start = 0,
    Task,
    Recipient,
    Compose,
    Inbox,
    Message,
    Send,
    ScreenCount
};

// The main window as the screens see it.
class CScreenHost
{
  public:
    virtual ~CScreenHost() = default;
    // UM_ENABLENEXT: enable Next; with 2, Back as well.
    virtual void EnableNext(int wParam) = 0;
    // UM_DISABLENEXT: disable Next; with 1 disable Back, with 2 enable Back.
    virtual void DisableNext(int wParam) = 0;
    // The quit command: ends the program.
    virtual void Quit() = 0;
};

class CScreen : public QWidget
{
    Q_OBJECT

  public:
    CScreen(CScreenHost& host, QWidget* parent) : QWidget(parent), m_host(host) {}

    // UM_ACTIVATE: the screen has become current; `forward` when reached with Next.
    virtual void OnActivate(bool forward) = 0;
    // UM_NEXT: the index of the screen Next (forward) or Back leads to. With
    // Next, the screen first sets the session's selected flag.
    virtual int OnNext(bool forward) = 0;
    // UM_PROGRESS from the screen's worker thread.
    virtual void OnProgress(int /*code*/) {}

    // Posts UM_PROGRESS to the screen; safe from any thread.
    void PostProgress(int code);

  protected:
    CScreenHost& Host() const { return m_host; }

  private:
    CScreenHost& m_host;
};

} // namespace platform
