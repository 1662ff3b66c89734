#pragma once
// "Voksenlås": asks for the adult's PIN before the set-up or quitting. Large
// digit buttons and the keyboard's digits; the digits typed show as dots. A
// wrong PIN is said kindly; after the last of the tries the dialog counts
// down the wait before the next (CPinTries). OK on the right PIN, Avbryt or
// Escape to go back to the children.

#include "platform/settings/AdultPin.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

namespace users
{

class CPinTries;

class CAdultLockDlg : public QDialog
{
    Q_OBJECT

  public:
    // `why` says what the PIN opens. `tries` must outlive the dialog.
    CAdultLockDlg(QWidget* parent, platform::CAdultPin pin, CPinTries& tries, const QString& why);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void AddDigit(QChar digit);
    void Erase();
    void Try();
    // Shows the dots, the wait and what may be pressed now.
    void ShowState();

    platform::CAdultPin m_pin;
    CPinTries& m_tries;
    QString m_strEntered; // never shown, never kept after a try
    QLabel* m_pEntered;
    QLabel* m_pMessage;
    QList<QPushButton*> m_digits;
    QPushButton* m_pErase;
    QPushButton* m_pOk;
    QTimer m_tick; // counts the wait down
    bool m_bWasWaiting = false;
};

// Asks for the PIN when one is set. True when the adult may go on: no PIN is
// set, or the right one was given.
bool AskForAdultPin(QWidget* parent, CPinTries& tries, const QString& why);
bool AskForAdultPin(QWidget* parent, const platform::CAdultPin& pin, CPinTries& tries, const QString& why);

} // namespace users
