// The workers with an account that signed in with its provider, on the real
// servers and the tests' authorization server: a fetch and a send whose
// access token ran out renew it and hand the new one back, kept sealed; a
// token the server no longer takes is renewed once; a revoked sign-in is
// told as one to make again, and only the adult is told. No token in any
// file of the data or configuration folder, nor in the mail log.

#include "mail/MailProviders.h"
#include "mail/OAuthAccount.h"
#include "mail/ReceiveJob.h"
#include "mail/SendJob.h"
#include "mail/Smtp.h"
#include "model/Stores.h"
#include "platform/Clock.h"

#include "ReceiveRun.h"
#include "common/BrowserSignIn.h"
#include "common/MailServerInfo.h"
#include "common/TestConfigFolder.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class SignedInWorkTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    const TestConfigFolder m_config{m_dir.filePath("config")};

  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void fetchRenewsAnExpiredToken_data();
    void fetchRenewsAnExpiredToken();
    void aWithdrawnTokenIsRenewedOnce();
    void sendRenewsAnExpiredToken();
    void revokedSignInIsToldAsSignInAgain();

  private:
    std::string Url() const { return "http://127.0.0.1:" + m_info.Value("OAUTH_PORT").toStdString(); }
    // Signs in and keeps the sign-in for `server`, as the adult's dialog does.
    OAuthAccount KeepSignIn(const std::string& server);
    ReceiveJob FetchJob(const std::string& server) const;
    // Delivers one letter to the account, by the plain SMTP port.
    void DeliverOne();
    // Every byte of every file in the data and configuration folders and the log.
    QByteArray AllFiles() const;
    void NoTokenInAnyFile(const OAuthAccount& account);

    MailServerInfo m_info;
    OAuthEndpoints m_endpoints;
    std::string m_login;
    std::string m_folder; // the stores' folder
    QString m_logPath;
};

void SignedInWorkTest::initTestCase()
{
    QString missing;
    std::optional<MailServerInfo> info =
        ReadyMailServers({"SMTP_PORT", "IMAPS_PORT", "POP3S_PORT", "SMTPS_PORT", "OAUTH_PORT"}, missing);
    QVERIFY2(info, qPrintable(missing));
    m_info = *info;
    m_login = (m_info.Value("OAUTH_USER") + "@" + m_info.Value("DOMAIN")).toStdString();
    m_endpoints = {m_info.Value("OAUTH_CLIENT").toStdString(), Url() + "/authorize", Url() + "/token",
                   "mail"};
    QVERIFY(QDir().mkpath(m_dir.filePath("data")));
    m_folder = m_dir.filePath("data/").toStdString();
    m_logPath = m_dir.filePath("data/mail.log");
    qputenv("VIMLO_MAIL_LOG", m_logPath.toLocal8Bit());
}

void SignedInWorkTest::init()
{
    QVERIFY(RunMailServerScript({"reset"}));
    QVERIFY(SetTokenLifetime(Url(), 3600));
    QDir(m_dir.filePath("config")).removeRecursively();
    for (const QString& name : QDir(m_dir.filePath("data")).entryList(QDir::Files))
        QFile::remove(m_dir.filePath("data/" + name));
}

void SignedInWorkTest::cleanupTestCase()
{
    SetTokenLifetime(Url(), 3600);
    RunMailServerScript({"reset"});
    qunsetenv("VIMLO_MAIL_LOG");
}

OAuthAccount SignedInWorkTest::KeepSignIn(const std::string& server)
{
    const OAuthResult signIn = SignInAsBrowser(m_endpoints, m_login);
    OAuthAccount account;
    if (!signIn.ok)
        return account;
    account.key = MailAccountKey(m_login, server);
    account.endpoints = m_endpoints;
    account.tokens = signIn.tokens;
    SaveOAuthAccount(account);
    return account;
}

ReceiveJob SignedInWorkTest::FetchJob(const std::string& server) const
{
    ReceiveJob job;
    job.server = server;
    job.login = m_login;
    job.to = m_login;
    job.language = "Norsk";
    job.oauth = LoadOAuthAccount(m_login, server);
    job.pendingDeletionsFile = m_folder + "emails.vimlo.uidl";
    job.imapMemoryFile = m_folder + "emails.vimlo.imap";
    return job;
}

void SignedInWorkTest::DeliverOne()
{
    CSMTP smtp("127.0.0.1", m_info.Port("SMTP_PORT"));
    CInternetMessage message;
    message.m_sender = "anna@" + m_info.Value("DOMAIN").toStdString();
    message.AddRecipientList(m_login);
    message.m_subject = "Vimlo mail";
    message.m_body = "VIMLO: sol ";
    QVERIFY2(smtp.Connect() && smtp.SendMail(message), smtp.GetErrorText().c_str());
    smtp.Disconnect();
    QCOMPARE(WaitForMaildirFiles(m_info.Value("MAILDIR_BASE") + "/" + m_info.Value("OAUTH_USER"), 1).size(),
             1);
}

QByteArray SignedInWorkTest::AllFiles() const
{
    QByteArray all;
    QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

void SignedInWorkTest::NoTokenInAnyFile(const OAuthAccount& account)
{
    const QByteArray all = AllFiles();
    QVERIFY(!all.isEmpty());
    for (const std::string& token : {account.tokens.accessToken, account.tokens.refreshToken})
    {
        QVERIFY(!token.empty());
        QVERIFY(!all.contains(QByteArray::fromStdString(token)));
        QVERIFY(!all.contains(QByteArray::fromStdString(token).toBase64()));
    }
}

void SignedInWorkTest::fetchRenewsAnExpiredToken_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("IMAP") << "imaps://127.0.0.1:" + m_info.Value("IMAPS_PORT");
    QTest::newRow("POP3") << "pop3s://127.0.0.1:" + m_info.Value("POP3S_PORT");
}

void SignedInWorkTest::fetchRenewsAnExpiredToken()
{
    QFETCH(QString, server);
    DeliverOne();
    QVERIFY(SetTokenLifetime(Url(), 1));
    const OAuthAccount before = KeepSignIn(server.toStdString());
    QVERIFY(!before.key.empty());
    QVERIFY(SetTokenLifetime(Url(), 3600));
    QThread::sleep(2);

    CStores stores;
    UseFolder(stores, m_folder);
    const ReceiveJob job = FetchJob(server.toStdString());
    QVERIFY(job.oauth);
    QList<int> posted;
    QStringList shown;
    QCOMPARE(RunFetch(stores, job, posted, shown), 0);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
    QCOMPARE(stores.mailbox.GetCount(), 1);

    // The new access token is kept, and the refresh token with it.
    const std::optional<OAuthAccount> after = LoadOAuthAccount(m_login, server.toStdString());
    QVERIFY(after);
    QVERIFY(after->tokens.accessToken != before.tokens.accessToken);
    QCOMPARE(after->tokens.refreshToken, before.tokens.refreshToken);
    QVERIFY(HasFreshAccessToken(after->tokens, platform::Now()));
    NoTokenInAnyFile(before);
    NoTokenInAnyFile(*after);
    QFile log(m_logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(" OAUTHBEARER ***"));
}

void SignedInWorkTest::aWithdrawnTokenIsRenewedOnce()
{
    // The kept access token looks fresh, but the server does not take it.
    DeliverOne();
    const std::string server = "imaps://127.0.0.1:" + m_info.Value("IMAPS_PORT").toStdString();
    OAuthAccount account = KeepSignIn(server);
    account.tokens.accessToken += "x";
    SaveOAuthAccount(account);
    CStores stores;
    UseFolder(stores, m_folder);
    QList<int> posted;
    QStringList shown;
    QCOMPARE(RunFetch(stores, FetchJob(server), posted, shown), 0);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
    QCOMPARE(stores.mailbox.GetCount(), 1);
    QVERIFY(LoadOAuthAccount(m_login, server)->tokens.accessToken != account.tokens.accessToken);
}

void SignedInWorkTest::sendRenewsAnExpiredToken()
{
    const std::string receiving = "imaps://127.0.0.1:" + m_info.Value("IMAPS_PORT").toStdString();
    QVERIFY(SetTokenLifetime(Url(), 1));
    const OAuthAccount before = KeepSignIn(receiving);
    QVERIFY(SetTokenLifetime(Url(), 3600));
    QThread::sleep(2);

    SendJob job;
    job.m_strServer = "smtps://127.0.0.1:" + m_info.Value("SMTPS_PORT").toStdString();
    job.m_strLogin = m_login;
    job.m_strFrom = m_login;
    job.m_strTo = m_login;
    job.m_strOutgoing = "VIMLO: sol ";
    job.m_bPlainOnly = true;
    job.m_oauth = LoadOAuthAccount(m_login, receiving);
    QVERIFY(job.m_oauth);
    auto channel = std::make_shared<CSendChannel>([](int) {});
    SendThreadProc(job, channel);
    const std::optional<SendResult> result = channel->TakeResult();
    QVERIFY(result);
    QVERIFY2(result->delivered, result->failure.text.c_str());
    QVERIFY(result->renewedSignIn);
    QVERIFY(KeepRenewedSignIn(result->renewedSignIn));
    QCOMPARE(LoadOAuthAccount(m_login, receiving)->tokens.accessToken,
             result->renewedSignIn->tokens.accessToken);
    QCOMPARE(WaitForMaildirFiles(m_info.Value("MAILDIR_BASE") + "/" + m_info.Value("OAUTH_USER"), 1).size(),
             1);
    NoTokenInAnyFile(*result->renewedSignIn);
}

void SignedInWorkTest::revokedSignInIsToldAsSignInAgain()
{
    DeliverOne();
    const std::string server = "pop3s://127.0.0.1:" + m_info.Value("POP3S_PORT").toStdString();
    QVERIFY(SetTokenLifetime(Url(), 1));
    const OAuthAccount account = KeepSignIn(server);
    QVERIFY(SetTokenLifetime(Url(), 3600));
    QVERIFY(RevokeRefreshToken(Url(), account.tokens.refreshToken));
    QThread::sleep(2);

    CStores stores;
    UseFolder(stores, m_folder);
    QList<int> posted;
    QStringList shown;
    QCOMPARE(RunFetch(stores, FetchJob(server), posted, shown), 0);
    QCOMPARE(stores.mailbox.GetCount(), 0);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QString::fromLatin1("logge inn p\xe5 nytt")), qPrintable(shown.first()));
}

QTEST_GUILESS_MAIN(SignedInWorkTest)
#include "SignedInWorkTest.moc"
