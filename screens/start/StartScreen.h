#pragma once
// Screen 0: the child picks his or her own picture. Also the way out of the
// child's world: the user set-up for an adult, and quit.

#include "widgets/Screen.h"

#include <QLabel>
#include <QPointer>
#include <QWindow>
#include <functional>

struct CStores;
class CPictureButton;
class CPictureListBox;
class CNoticeMark;
class CWaitingOnServer;

class CStartScreen : public CScreen
{
    Q_OBJECT

  public:
    // Shown in the empty list of a new installation (UTF-8).
    // The adult's mark, in dialog units.
    static constexpr int kNoticeMarkSize = 9;
    static constexpr const char* kNoUsersText =
        "Ingen barn er lagt til ennå.\n\nTrykk på «Programoppsett» for å legge til det første barnet.";

    CStartScreen(CStores& stores, CScreenHost& host, QWidget* parent);

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;
    QList<QWidget*> KeyboardOrder() const override;
    QList<QWidget*> KeyboardOrderAfterButtons() const override;
    bool SayItem(QWidget* group, int item) override;

    // Fills the list with the users of this machine, sorted by name.
    void FillList();
    // What the user set-up button opens; the list is refilled afterwards.
    void SetUserSetup(std::function<void()> setup) { m_userSetup = std::move(setup); }
    // The two ways out of the child's world an adult may lock.
    enum class AdultAction
    {
        UserSetup,
        Quit
    };
    // Asked before the user set-up button or the quit button does anything;
    // the button does nothing when it answers false. Without one they act at once.
    void SetAdultCheck(std::function<bool(AdultAction)> check) { m_adultCheck = std::move(check); }

    // Shows the small mark on the set-up button while the adult's messages
    // list holds something: a message or a letter that waits.
    void RefreshNotice();

    // What waits on the servers, once the first check has looked; until
    // then no row shows a new-mail mark (the mailbox is not read before the
    // screen is first painted).
    void SetWaitingMail(const CWaitingOnServer* waiting);
    // Shows on each child's row how many letters wait for her.
    void RefreshNewMail();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CheckSelection();
    // Only a child's own choice says the name, not the checks when the screen shows.
    void SayChosenName();
    void OnUserSetup();
    void OnQuit();
    bool AdultAllows(AdultAction action) const;

    CStores& m_stores;
    CPictureListBox* m_pList;
    CPictureButton* m_pSetup;
    CPictureButton* m_pQuit;
    CNoticeMark* m_pNotice; // on the set-up button's corner
    const CWaitingOnServer* m_pWaiting = nullptr;
    std::function<void()> m_userSetup;
    std::function<bool(AdultAction)> m_adultCheck;
    QPointer<QWindow> m_pWatchedWindow; // the window whose uncovering runs the selection check
};
