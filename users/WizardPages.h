#pragma once
// The five pages of the new-user wizard. Each fills its part of the new user
// when the adult moves on; the wizard adds the user at Finish.

#include "mail/ConnectionTest.h"
#include "mail/MailProviders.h"
#include "mail/OAuthAccount.h"
#include "platform/settings/MailAccountSettings.h"
#include "users/SettingsLookup.h"

#include <QWizardPage>
#include <functional>
#include <optional>
#include <set>

class CUser;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
struct CStores;

namespace users
{

class CDialogUnits;
class CSignInButton;
class CPictureImport;
class CPicturePreview;

// What every page works on.
struct CNewUser
{
    CStores& stores;
    CUser& user;
    CPictureImport& pictures;
    std::function<void(QWidget* page)> finish; // adds the user and saves
    // Friends who are to have the new user as their friend too, at Finish.
    std::set<std::uint32_t>& bothWays;
};

// A page with the wizard's side picture, laid out in dialog units.
class CNewUserPage : public QWizardPage
{
    Q_OBJECT

  public:
    CNewUserPage(CNewUser newUser, const QString& name, int pictureHeight = 123);

    // Every page has the same size, so the wizard keeps its size from page
    // to page: room for its pictures and controls (123 dialog units high)
    // and, under them, for the account page's connection test.
    static constexpr int kTestRoom = 54;
    // The account page's line about the settings found and the login, over the test's room.
    static constexpr int kAccountLineRoom = 34;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    const CDialogUnits& Units() const { return *m_units; }

    CNewUser m_newUser;

  private:
    std::shared_ptr<CDialogUnits> m_units;
};

class CNamePage : public CNewUserPage
{
    Q_OBJECT

  public:
    explicit CNamePage(CNewUser newUser);
    bool isComplete() const override;
    bool validatePage() override;

  private:
    QLineEdit* m_pName;
    QLineEdit* m_pEmail;
    QComboBox* m_pLanguage;
};

class CPicturePage : public CNewUserPage
{
    Q_OBJECT

  public:
    explicit CPicturePage(CNewUser newUser);
    bool validatePage() override;

  private:
    void OnFind();

    QLineEdit* m_pPath;
    CPicturePreview* m_pPreview;
};

class CLocalPage : public CNewUserPage
{
    Q_OBJECT

  public:
    explicit CLocalPage(CNewUser newUser);
    // Someone who only receives mail here finishes on this page.
    int nextId() const override;
    bool validatePage() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowNextOrFinish();

    QCheckBox* m_pLocal;
};

class CFriendsPage : public CNewUserPage
{
    Q_OBJECT

  public:
    explicit CFriendsPage(CNewUser newUser);
    void initializePage() override;
    // Going back keeps the friends chosen so far for when the adult returns.
    void cleanupPage() override;
    bool validatePage() override;

  private:
    void OnAdd();
    void OnRemove();

    QListWidget* m_pAllUsers;
    QListWidget* m_pFriends;
};

class CServerPage : public CNewUserPage
{
    Q_OBJECT

  public:
    explicit CServerPage(CNewUser newUser);
    int nextId() const override { return -1; }
    // The settings of the address typed on the first page are looked up.
    void initializePage() override;
    bool validatePage() override;

  private:
    void OnAdvanced();
    // A ready provider fills in the new user's servers; what it needs is told.
    void OnProvider(int index);
    // The list shows the provider the new user's servers belong to, or the
    // one by hand, once the advanced dialog has set them.
    void ShowProviderOfServers();

  protected:
    // The arrows on the closed list of providers open it instead of choosing.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The servers the new user will have and the login as typed.
    ConnectionTestJob MakeConnectionTestJob() const;
    // What the lookup found fills in the servers and the login the adult
    // has not set, and the line says so.
    void OnFound(const DiscoveredSettings& found);
    // The login a provider wants: the whole address, filled in when the
    // field is empty or holds what was filled in before.
    void FillLogin(const std::string& login);

    QLineEdit* m_pLogin;
    QLineEdit* m_pPassword;
    QComboBox* m_pProvider;
    CSignInButton* m_pSignIn; // the sign-in made here is kept at Finish
    MailProviderTable m_providers;
    QLabel* m_pAccountLine;        // what was found or chosen, and the login; stays on the page
    CSettingsLookup* m_pLookup;    // the address's settings, looked up when the page shows
    std::string m_strLookedUp;     // the address last looked up
    QString m_strFilledLogin;      // the login filled in for the adult, not typed
    bool m_bServersChosen = false; // a provider or the advanced dialog set them: a lookup leaves them
    // The account's choices from the advanced dialog, kept at Finish.
    platform::MailAccountChoice m_choice;
};

// Asked at Finish when the new child has no servers of her own and no
// default servers are set.
inline constexpr char kNoServersQuestion[] =
    "Ingen e-postserver er satt opp for barnet, og ingen standard server er satt opp. Barnet kan ikke "
    "sende eller hente e-post f\xf8r det er gjort (Avansert... her, eller \"Standard E-postserver "
    "oppsett...\" i Brukeroppsett). Vil du likevel legge til barnet n\xe5?";

} // namespace users
