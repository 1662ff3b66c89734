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

class CStartScreen : public CScreen
{
    Q_OBJECT

  public:
    // Shown in the empty list of a new installation (UTF-8).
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
    std::function<void()> m_userSetup;
    std::function<bool(AdultAction)> m_adultCheck;
    QPointer<QWindow> m_pWatchedWindow; // the window whose uncovering runs the selection check
};
