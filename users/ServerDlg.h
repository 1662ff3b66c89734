#pragma once
// "Epost-server oppsett": the SMTP and POP3 servers, either the defaults every
// user falls back on (saved in "configuration.vimlo") or one user's own
// (saved in "userlist.vimlo"). OK stores and saves at once. A choice of
// provider fills in the servers from the shipped table of providers and
// shows what the provider needs. For one user's servers the adult also
// chooses whether POP3 mail stays on the server and whether IMAP mail is
// moved into the folder "Vimlo" (kept per account outside the stores), and
// can test the connection to both servers with the account's login.

#include "mail/ConnectionTest.h"
#include "mail/MailProviders.h"
#include "platform/settings/MailAccountSettings.h"

#include <QDialog>

class CUser;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct CStores;

namespace users
{

class CSettingsLookup;

class CSignInButton;

class CServerDlg : public QDialog
{
    Q_OBJECT

  public:
    // `user` is none in default mode.
    CServerDlg(QWidget* parent, CStores& stores, bool defaultMode, CUser* user);

    QString GetSmtpServer() const { return m_strSmtpServer; }
    QString GetPop3Server() const { return m_strPop3Server; }
    // The account's choices as the boxes show them. For a user in the list
    // OK keeps them at once; for one still being made the caller keeps them.
    platform::MailAccountChoice GetAccountChoice() const;
    void SetAccountChoice(const platform::MailAccountChoice& choice);

    // The account the connection test logs in with; the user's own unless
    // the caller has one still being typed.
    void SetTestAccount(const std::string& login, const std::string& password);

    // One user's dialog is this much taller (dialog units), for the test.
    static constexpr int kConnectionTestRoom = 74;

    void accept() override;

  private:
    // A user without servers of his or her own gets those found for the address.
    void LookUpUsersSettings();
    void OnProvider(int index);
    void ShowProviderHelp(const MailProvider* provider);
    // Which box can be ticked follows the receiving server's protocol.
    void EnableChoices();
    // The boxes show the choices of the account the fields name: those kept
    // for it, or, for an account with none, the adult's own.
    void ShowAccountChoice();
    void ShowBoxes(const platform::MailAccountChoice& choice);
    bool IsUserListed() const;
    bool SaveAccountChoice();
    void OfferSignIn(const MailProvider* provider);
    // The sign-in made here, under the account's key as OK leaves it.
    bool SaveSignIn();
    ConnectionTestJob MakeConnectionTestJob() const;

    MailProviderTable m_providers;
    QComboBox* m_pProvider;
    QLabel* m_pProviderHelp;
    CSettingsLookup* m_pLookup = nullptr;
    CSignInButton* m_pSignIn = nullptr; // for a listed user's account only
    QCheckBox* m_pKeepOnServer = nullptr;
    QCheckBox* m_pMoveToVimlo = nullptr;
    platform::MailAccountChoice m_ownChoice; // as loaded, given or last ticked
    CStores& m_stores;
    bool m_bDefault;
    CUser* m_pUser;
    QString m_strSmtpServer;
    QString m_strPop3Server;
    QLineEdit* m_pSmtp;
    QLineEdit* m_pPop3;
    std::string m_strTestLogin;
    std::string m_strTestPassword;
};

} // namespace users
