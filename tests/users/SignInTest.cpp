// Signing in with the provider on the wizard's account page, as an adult
// does, against the tests' own authorization server and the real mail
// servers: "Logg inn hos ..." stands where the password is typed, the
// browser's part is played by an HTTP client (the page asked, its redirect
// followed to our loopback listener, a stranger's request with another state
// first), and at Finish the sign-in is kept sealed and works at once. A
// provider with no client id in this build says so.

#include "UserTestKit.h"
#include "mail/ImapClient.h"
#include "mail/OAuthAccount.h"
#include "platform/gui/SystemBrowser.h"
#include "users/NewUserWizard.h"
#include "users/ServerDlg.h"

#include "common/BrowserSignIn.h"
#include "common/MailServerInfo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{

bool Choose(QComboBox* combo, const QString& name)
{
    const int index = combo->findText(name);
    if (index < 0)
        return false;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    while (view->currentIndex().row() != index)
        QTest::keyClick(view, view->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    return combo->currentIndex() == index;
}

QWidget* OpenServerPage(users::CNewUserWizard& wizard, const QString& address)
{
    wizard.show();
    TypeInto(wizard.findChild<QLineEdit*>("name"), "Olga");
    TypeInto(wizard.findChild<QLineEdit*>("email"), address);
    while (wizard.currentId() != users::CNewUserWizard::ServerPage)
        Click(wizard.button(QWizard::NextButton));
    return wizard.findChild<QWidget*>("serverPage");
}

// The browser, on a thread of its own: it must not hold the window thread
// the listener answers on.
class ScriptedBrowser
{
  public:
    ~ScriptedBrowser()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    bool Open(const QString& url)
    {
        m_thread = std::thread(
            [this, address = url.toStdString()]
            {
                const std::string location = FollowAuthorization(address);
                std::string stranger = location;
                const std::size_t state = stranger.find("state=");
                if (state != std::string::npos)
                    stranger.insert(state + 6, "x");
                const HttpAnswer strangers = HttpGet(stranger);
                const HttpAnswer answer = HttpGet(location);
                std::lock_guard lock(m_mutex);
                m_location = location;
                m_strangersPage = strangers.body;
                m_page = answer.body;
                m_status = answer.status;
            });
        return true;
    }

    std::string Page()
    {
        std::lock_guard lock(m_mutex);
        return m_page;
    }
    std::string StrangersPage()
    {
        std::lock_guard lock(m_mutex);
        return m_strangersPage;
    }
    std::string Location()
    {
        std::lock_guard lock(m_mutex);
        return m_location;
    }

  private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_location;
    std::string m_page;
    std::string m_strangersPage;
    int m_status = 0;
};

} // namespace

class SignInTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void signInOnTheAccountPage();
    void signInInTheServerDialog();
    void noClientIdIsExplained();

  private:
    // A table with one provider whose sign-in is the tests' authorization server.
    void ShipTestProvider(CInstallation& install) const;
    QString Imaps() const { return "imaps://127.0.0.1:" + m_info.Value("IMAPS_PORT"); }
    QString Login() const { return m_info.Value("OAUTH_USER") + "@" + m_info.Value("DOMAIN"); }

    MailServerInfo m_info;
};

void SignInTest::ShipTestProvider(CInstallation& install) const
{
    const QString oauth = "http://127.0.0.1:" + m_info.Value("OAUTH_PORT");
    QFile table(install.FilePath("MailProviders.txt"));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(("Testpost | smtps://127.0.0.1:" + m_info.Value("SMTPS_PORT") + " | " + Imaps() +
                 " | oauth | Logg inn hos Testpost. | client=" + m_info.Value("OAUTH_CLIENT") +
                 "; authorize=" + oauth + "/authorize; token=" + oauth + "/token; scope=mail\n")
                    .toLatin1());
}

void SignInTest::initTestCase()
{
    QString missing;
    std::optional<MailServerInfo> info =
        ReadyMailServers({"IMAPS_PORT", "SMTPS_PORT", "OAUTH_PORT"}, missing);
    QVERIFY2(info, qPrintable(missing));
    m_info = *info;
}

void SignInTest::signInOnTheAccountPage()
{
    CInstallation install;
    ShipTestProvider(install);
    const QString imaps = Imaps();
    ScriptedBrowser browser;
    const platform::BrowserOpenerOverride opener([&browser](const QString& url)
                                                 { return browser.Open(url); });

    const QString login = Login();
    users::CNewUserWizard wizard(nullptr, install.stores, std::make_unique<CUser>());
    QWidget* page = OpenServerPage(wizard, login);
    TypeInto(page->findChild<QLineEdit*>("login"), login);
    auto* signIn = page->findChild<QPushButton*>("signIn");
    QVERIFY(signIn != nullptr);
    QVERIFY(!signIn->isVisible());
    QVERIFY(Choose(page->findChild<QComboBox*>("provider"), "Testpost"));
    // The sign-in stands where the password is typed for other providers.
    QVERIFY(signIn->isVisible());
    QVERIFY(!page->findChild<QLineEdit*>("password")->isVisible());
    QCOMPARE(signIn->text(), QString("Logg inn hos Testpost"));

    Click(signIn);
    QTRY_COMPARE_WITH_TIMEOUT(signIn->text(), QString("Logget inn hos Testpost"), 10000);
    QVERIFY(signIn->isEnabled());
    // The loopback redirect, and the page that sends the adult back; the
    // stranger's request was answered and ignored.
    QVERIFY(QString::fromStdString(browser.Location()).startsWith("http://127.0.0.1:"));
    QVERIFY(QByteArray::fromStdString(browser.Page()).contains("Du er logget inn"));
    QVERIFY(QByteArray::fromStdString(browser.Page()).contains("tilbake til Vimlo"));
    QVERIFY(QByteArray::fromStdString(browser.StrangersPage()).contains("ikke fullf"));

    Click(wizard.button(QWizard::FinishButton));
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    const std::optional<OAuthAccount> kept = LoadOAuthAccount(login.toStdString(), imaps.toStdString());
    QVERIFY(kept);
    QCOMPARE(kept->endpoints.clientId, m_info.Value("OAUTH_CLIENT").toStdString());

    // It works at once.
    CImapClient imap(imaps.toStdString(), login.toStdString(), "");
    imap.SetAccessToken(kept->tokens.accessToken);
    QVERIFY2(imap.Connect(), imap.GetErrorText().c_str());
    imap.Disconnect();

    // No token in any file of the installation, its configuration folder included.
    QDirIterator it(install.FilePath(""), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext())
    {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++files;
        QVERIFY2(!bytes.contains(QByteArray::fromStdString(kept->tokens.accessToken)),
                 qPrintable(file.fileName()));
        QVERIFY2(!bytes.contains(QByteArray::fromStdString(kept->tokens.refreshToken)),
                 qPrintable(file.fileName()));
    }
    QVERIFY(files > 0);
    QVERIFY(QFile::exists(install.FilePath("config/vimlo/oauth-tokens.conf")));
}

// A listed user's account signed in from the mail-server dialog: kept at OK
// under the login and the receiving server the dialog leaves.
void SignInTest::signInInTheServerDialog()
{
    CInstallation install;
    ShipTestProvider(install);
    CUser* user = install.AddUser("Olga", true);
    user->SetLogin(Login().toStdString());
    ScriptedBrowser browser;
    const platform::BrowserOpenerOverride opener([&browser](const QString& url)
                                                 { return browser.Open(url); });
    users::CServerDlg dialog(nullptr, install.stores, false, user);
    dialog.show();
    auto* signIn = dialog.findChild<QPushButton*>("signIn");
    QVERIFY(signIn != nullptr);
    QVERIFY(!signIn->isVisible());
    QVERIFY(Choose(dialog.findChild<QComboBox*>("provider"), "Testpost"));
    QVERIFY(signIn->isVisible());
    Click(signIn);
    QTRY_COMPARE_WITH_TIMEOUT(signIn->text(), QString("Logget inn hos Testpost"), 10000);
    QVERIFY(!LoadOAuthAccount(Login().toStdString(), Imaps().toStdString()));
    Click(dialog.findChild<QPushButton*>("ok"));
    const std::optional<OAuthAccount> kept = LoadOAuthAccount(Login().toStdString(), Imaps().toStdString());
    QVERIFY(kept);
    CImapClient imap(Imaps().toStdString(), Login().toStdString(), "");
    imap.SetAccessToken(kept->tokens.accessToken);
    QVERIFY2(imap.Connect(), imap.GetErrorText().c_str());
    imap.Disconnect();
}

void SignInTest::noClientIdIsExplained()
{
    CInstallation install;
    QVERIFY(QFile::copy(VIMLO_DATA "/MailProviders.txt", install.FilePath("MailProviders.txt")));
    std::atomic<int> opened{0};
    const platform::BrowserOpenerOverride opener(
        [&opened](const QString&)
        {
            ++opened;
            return true;
        });
    users::CNewUserWizard wizard(nullptr, install.stores, std::make_unique<CUser>());
    QWidget* page = OpenServerPage(wizard, "kari@outlook.com");
    QVERIFY(Choose(page->findChild<QComboBox*>("provider"), "Outlook.com / Microsoft 365"));
    auto* signIn = page->findChild<QPushButton*>("signIn");
    QVERIFY(signIn->isVisible());
    const int toldBefore = static_cast<int>(install.prompts.told.size());
    Click(signIn);
    QCOMPARE(static_cast<int>(install.prompts.told.size()), toldBefore + 1);
    QVERIFY2(
        install.prompts.told.last().contains("kan ikke logge inn hos Outlook.com / Microsoft 365 enn\u00e5"),
        qPrintable(install.prompts.told.last()));
    QCOMPARE(opened.load(), 0);
}

QTEST_MAIN(SignInTest)
#include "SignInTest.moc"
