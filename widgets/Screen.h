#pragma once
// A screen of the main window, and the main window as a screen sees it.
//
// The main window asks the current screen where Back and Next lead (OnNext)
// and tells a screen it has become current (OnActivate); screens switch the
// two buttons through their host; a screen's worker reports progress to it
// with PostProgress, from any thread.

#include "platform/settings/AccessSettings.h"

#include <QWidget>

// What a change of the Next button does to the Back button.
enum class BackButton
{
    Keep,    // Back stays as it is
    Disable, // Back is switched off as well
    Enable,  // Back is switched on
};

// The main window as the screens see it.
class CScreenHost
{
  public:
    virtual ~CScreenHost() = default;
    virtual void EnableNext(BackButton back = BackButton::Keep) = 0;
    virtual void DisableNext(BackButton back = BackButton::Keep) = 0;
    // The quit command: ends the program.
    virtual void Quit() = 0;
    // How the child works the program, as the adult set it for this run: read
    // at the start, changed by the set-up dialog.
    virtual platform::CAccessSettings& AccessSettings() = 0;
};

class CScreen : public QWidget
{
    Q_OBJECT

  public:
    CScreen(CScreenHost& host, QWidget* parent) : QWidget(parent), m_host(host) {}

    // The screen has become current; `forward` when reached with Next.
    virtual void OnActivate(bool forward) = 0;
    // The index of the screen Next (forward) or Back leads to, having kept the
    // choice made here in the session; with Next, kStay when no choice has
    // been made yet and the window stays where it is.
    virtual int OnNext(bool forward) = 0;
    static constexpr int kStay = -1;
    // A progress code from the screen's worker, on the window thread.
    virtual void OnProgress(int /*code*/) {}
    // What Tab steps through on this screen, in order, before Next and Back;
    // the first takes the focus when the screen is entered.
    virtual QList<QWidget*> KeyboardOrder() const { return {}; }
    // What Tab reaches after Next and Back (the adult's buttons).
    virtual QList<QWidget*> KeyboardOrderAfterButtons() const { return {}; }
    // Says the word or name of item `item` of `group` (a widget of the
    // keyboard order) as scanning reaches it; false when it has none.
    virtual bool SayItem(QWidget* /*group*/, int /*item*/) { return false; }

    // Hands a progress code to OnProgress on the window thread; safe from any thread.
    void PostProgress(int code);

  signals:
    // A button of the screen's own leads on, as Next would: the main window
    // asks OnNext(true) where to, as for Next.
    void MoveOnWanted();

  protected:
    CScreenHost& Host() const { return m_host; }

  private:
    CScreenHost& m_host;
};
