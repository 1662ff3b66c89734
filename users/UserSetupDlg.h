#pragma once
// "Brukeroppsett": the adult's way into the user administration. Lists every
// user by name and leads to the new-user wizard, a class list's import, the
// user editor, removal (also of all the profiles made for unknown senders at
// once) and the default mail servers, speech, the family's own symbols, the mail that waits for an
// adult, and the messages for the adult with the letters that wait to be
// sent. Every change is saved when it is made.

#include "platform/settings/AccessSettings.h"

#include <QDialog>

class QListWidget;
class QPushButton;
struct CStores;

namespace users
{

class CUserSetupDlg : public QDialog
{
    Q_OBJECT

  public:
    // `access` is what the program works by; its dialog changes it.
    CUserSetupDlg(QWidget* parent, CStores& stores, platform::CAccessSettings& access);

  private:
    void FillList();
    void OnAdd();
    void OnChange();
    void OnRemove();
    void OnRemoveUnknownSenders();
    void OnDefaultServers();
    void OnSpeech();
    void OnHeldMail();
    void OnMessages();
    void OnMailBin();
    // The id of the selected user's row; false when none is selected.
    bool SelectedId(std::uint32_t& id) const;

    CStores& m_stores;
    platform::CAccessSettings& m_access;
    QListWidget* m_pList;
    QPushButton* m_pRemoveUnknown; // on while there are profiles made from received mail
    QPushButton* m_pHeldMail;      // to the mail that waits for an adult, with how many wait
    QPushButton* m_pMessages;      // to the adult's messages and the letters that wait, with their count
    QPushButton* m_pMailBin;       // to the letters the children threw away, with how many
};

// Opens the user set-up dialog modally over `parent` and returns when it closes.
void RunUserSetup(CStores& stores, platform::CAccessSettings& access, QWidget* parent);

} // namespace users
