#pragma once
// "Voksenlås" in the set-up: the adult sets a PIN of 4 to 8 digits (typed
// twice), changes it the same way, or removes it. With a PIN set, the start
// screen's "Programoppsett" and "Avslutt" ask for it. The PIN is kept for
// this machine's user as a salted hash only (platform/settings/AdultPin.h).

#include "platform/settings/AdultPin.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace users
{

class CPinSetupDlg : public QDialog
{
    Q_OBJECT

  public:
    // A PIN the school set (`fromSchool`) is shown but cannot be changed here.
    CPinSetupDlg(QWidget* parent, platform::CAdultPin pin, bool fromSchool = false);

  private:
    void OnSave();
    void OnRemove();
    // Says whether a PIN is set and what can be done.
    void ShowState();

    platform::CAdultPin m_pin;
    QLabel* m_pState;
    QLineEdit* m_pNew;
    QLineEdit* m_pRepeat;
    QPushButton* m_pSave;
    QPushButton* m_pRemove;
};

// Opens the PIN dialog for this machine's user over `parent`, without waiting.
void OpenPinSetup(QWidget* parent);

} // namespace users
