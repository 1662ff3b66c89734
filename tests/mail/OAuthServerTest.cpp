// Signing in with OAuth 2.0 against the tests' own authorization server and
// the real Postfix and Dovecot of tests/mailserver/mailserver.sh: the code
// fetched as a browser would, exchanged with PKCE; SMTP, POP3 and IMAP logged
// in with OAUTHBEARER and, where a server offers nothing else, XOAUTH2; an
// access token that ran out, refreshed; a revoked refresh token told as a
// sign-in to make again. Tokens never reach the mail log. Fails, does not
// skip, when the servers cannot be reached.

#include "mail/HttpRequest.h"
#include "mail/ImapClient.h"
#include "mail/MailProviders.h"
#include "mail/OAuthClient.h"
#include "mail/OAuthRedirect.h"
#include "mail/Pop3Client.h"
#include "mail/Smtp.h"
#include "platform/Clock.h"
#include "platform/Pkce.h"
#include "platform/net/TcpSocket.h"

#include "common/BrowserSignIn.h"
#include "common/MailServerInfo.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace std::chrono_literals;

namespace
{

// A TCP socket that hides one SASL mechanism from what the server says (after
// TLS, which this socket sees in the clear), so that the client must use the
// other one.
class HidingSocket : public platform::StreamSocket
{
  public:
    explicit HidingSocket(std::string hidden) : m_hidden(std::move(hidden)) {}
    bool Connect(const std::string& host, unsigned port) override { return m_inner.Connect(host, port); }
    bool SendAll(std::string_view data) override { return m_inner.SendAll(data); }
    long Receive(char* buffer, std::size_t capacity) override
    {
        const long got = m_inner.Receive(buffer, capacity);
        if (got > 0 && !m_hidden.empty())
        {
            // Same length, so the reply stays whole: the name becomes X's.
            std::string text(buffer, static_cast<std::size_t>(got));
            for (std::size_t at = text.find(m_hidden); at != std::string::npos; at = text.find(m_hidden, at))
                text.replace(at, m_hidden.size(), std::string(m_hidden.size(), 'X'));
            std::copy(text.begin(), text.end(), buffer);
        }
        return got;
    }
    void Close() override { m_inner.Close(); }
    bool StartTls(const std::string& host) override { return m_inner.StartTls(host); }
    platform::NetError LastFailure() const override { return m_inner.LastFailure(); }

  private:
    platform::TcpSocket m_inner{10s};
    std::string m_hidden;
};

} // namespace

class OAuthServerTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void sendAndFetch_data();
    void sendAndFetch();
    void expiredTokenRefreshed();
    void revokedRefreshTokenTellsTheAdult();
    void codeNeedsItsVerifier();
    void browserAnswerChecked_data();
    void browserAnswerChecked();
    void noTokenWithoutTls();

  private:
    // The sign-in as the browser makes it (BrowserSignIn.h).
    OAuthResult SignIn(const std::string& verifierOverride = std::string());
    std::string Url(const char* path) const;
    void SetLifetime(int seconds);
    QByteArray LogText() const;

    MailServerInfo m_info;
    OAuthEndpoints m_endpoints;
    std::string m_login; // olga@DOMAIN
    QTemporaryDir m_logDir;
    std::string m_logPath;
};

std::string OAuthServerTest::Url(const char* path) const
{
    return "http://127.0.0.1:" + m_info.Value("OAUTH_PORT").toStdString() + path;
}

void OAuthServerTest::initTestCase()
{
    QString missing;
    std::optional<MailServerInfo> info = ReadyMailServers(
        {"SUBMISSION_PORT", "SMTPS_PORT", "POP3S_PORT", "IMAPS_PORT", "OAUTH_PORT"}, missing);
    QVERIFY2(info, qPrintable(missing));
    m_info = *info;
    QVERIFY(!m_info.Value("OAUTH_CLIENT").isEmpty());
    QVERIFY(!m_info.Value("OAUTH_USER").isEmpty());
    m_login = (m_info.Value("OAUTH_USER") + "@" + m_info.Value("DOMAIN")).toStdString();
    m_endpoints = {m_info.Value("OAUTH_CLIENT").toStdString(), Url("/authorize"), Url("/token"), "mail"};
    m_logPath = m_logDir.filePath("mail.log").toStdString();
}

void OAuthServerTest::init()
{
    QVERIFY(RunMailServerScript({"reset"}));
    QFile::remove(QString::fromStdString(m_logPath));
    SetLifetime(3600);
}

void OAuthServerTest::cleanupTestCase()
{
    SetLifetime(3600);
    RunMailServerScript({"reset"});
}

void OAuthServerTest::SetLifetime(int seconds)
{
    QVERIFY(SetTokenLifetime(Url(""), seconds));
}

QByteArray OAuthServerTest::LogText() const
{
    QFile file(QString::fromStdString(m_logPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

OAuthResult OAuthServerTest::SignIn(const std::string& verifierOverride)
{
    return SignInAsBrowser(m_endpoints, m_login, verifierOverride);
}

void OAuthServerTest::sendAndFetch_data()
{
    QTest::addColumn<QString>("hidden");    // the mechanism the servers seem not to offer
    QTest::addColumn<QString>("mechanism"); // the one the clients must use
    QTest::addColumn<QString>("smtpServer");
    QTest::addColumn<QString>("receiveServer");
    const QString submission = "smtp+starttls://127.0.0.1:" + m_info.Value("SUBMISSION_PORT");
    const QString smtps = "smtps://127.0.0.1:" + m_info.Value("SMTPS_PORT");
    const QString pop3s = "pop3s://127.0.0.1:" + m_info.Value("POP3S_PORT");
    const QString imaps = "imaps://127.0.0.1:" + m_info.Value("IMAPS_PORT");
    QTest::newRow("OAUTHBEARER, STARTTLS, POP3") << ""
                                                 << "OAUTHBEARER" << submission << pop3s;
    QTest::newRow("OAUTHBEARER, SMTPS, IMAP") << ""
                                              << "OAUTHBEARER" << smtps << imaps;
    QTest::newRow("XOAUTH2, STARTTLS, IMAP") << "OAUTHBEARER"
                                             << "XOAUTH2" << submission << imaps;
    QTest::newRow("XOAUTH2, SMTPS, POP3") << "OAUTHBEARER"
                                          << "XOAUTH2" << smtps << pop3s;
}

void OAuthServerTest::sendAndFetch()
{
    QFETCH(QString, hidden);
    QFETCH(QString, mechanism);
    QFETCH(QString, smtpServer);
    QFETCH(QString, receiveServer);

    const OAuthResult signIn = SignIn();
    QVERIFY2(signIn.ok, signIn.error.text.c_str());
    const std::string token = signIn.tokens.accessToken;
    QVERIFY(!signIn.tokens.refreshToken.empty());
    const std::string hide = hidden.toStdString();
    const platform::SocketFactory sockets = [hide] { return std::make_unique<HidingSocket>(hide); };

    const std::string body = "VIMLO: sol hus ";
    {
        CSMTP smtp(smtpServer.toStdString(), m_login, "");
        smtp.SetAccessToken(token);
        smtp.SetSocketFactory(sockets);
        smtp.SetMailLog(m_logPath);
        CInternetMessage message;
        message.m_sender = m_login;
        message.AddRecipientList(m_login);
        message.m_subject = "Vimlo mail";
        message.m_body = body;
        QVERIFY2(smtp.Connect(), smtp.GetErrorText().c_str());
        QVERIFY2(smtp.SendMail(message), smtp.GetErrorText().c_str());
        QVERIFY2(smtp.Disconnect(), smtp.GetErrorText().c_str());
    }
    const QStringList files =
        WaitForMaildirFiles(m_info.Value("MAILDIR_BASE") + "/" + m_info.Value("OAUTH_USER"), 1);
    QCOMPARE(files.size(), 1);

    CInternetMessage fetched;
    if (receiveServer.startsWith("pop3s"))
    {
        CPop3Client pop3(receiveServer.toStdString(), m_login, "");
        pop3.SetAccessToken(token);
        pop3.SetSocketFactory(sockets);
        pop3.SetMailLog(m_logPath);
        QVERIFY2(pop3.Connect(), pop3.GetErrorText().c_str());
        QCOMPARE(pop3.GetMessageCount(), 1);
        QVERIFY2(pop3.RetrieveMessage(1, fetched), pop3.GetErrorText().c_str());
        pop3.Disconnect();
    }
    else
    {
        CImapClient imap(receiveServer.toStdString(), m_login, "");
        imap.SetAccessToken(token);
        imap.SetSocketFactory(sockets);
        imap.SetMailLog(m_logPath);
        QVERIFY2(imap.Connect(), imap.GetErrorText().c_str());
        QVERIFY2(imap.SelectInbox(), imap.GetErrorText().c_str());
        std::vector<ImapMessage> messages;
        QVERIFY2(imap.ListMessages(1, messages), imap.GetErrorText().c_str());
        QCOMPARE(messages.size(), std::size_t(1));
        QVERIFY2(imap.FetchMessage(messages.front().uid, fetched), imap.GetErrorText().c_str());
        imap.Disconnect();
    }
    QCOMPARE(fetched.m_sender, m_login);
    QVERIFY2(fetched.m_body.rfind(body, 0) == 0, fetched.m_body.c_str());

    // Both logins went by the mechanism named, with the token masked.
    const QByteArray log = LogText();
    QVERIFY(!log.isEmpty());
    QCOMPARE(log.count(QByteArray(mechanism.toLatin1() + " ***")), 2);
    QVERIFY(!log.contains(QByteArray::fromStdString(token)));
    QVERIFY(!log.contains(QByteArray::fromStdString(token).toBase64()));
    QVERIFY(!log.contains(QByteArray::fromStdString(signIn.tokens.refreshToken)));
}

void OAuthServerTest::expiredTokenRefreshed()
{
    // Access tokens that live for one second.
    SetLifetime(1);
    const OAuthResult signIn = SignIn();
    QVERIFY2(signIn.ok, signIn.error.text.c_str());
    QVERIFY(!HasFreshAccessToken(signIn.tokens, platform::Now()));
    QThread::sleep(2);
    const std::string imaps = "imaps://127.0.0.1:" + m_info.Value("IMAPS_PORT").toStdString();
    {
        CImapClient imap(imaps, m_login, "");
        imap.SetAccessToken(signIn.tokens.accessToken);
        QVERIFY(!imap.Connect());
        QCOMPARE(imap.GetError().kind, MailErrorKind::TokenRefused);
    }
    SetLifetime(3600);
    const OAuthResult refreshed = RefreshAccessToken(m_endpoints, signIn.tokens.refreshToken);
    QVERIFY2(refreshed.ok, refreshed.error.text.c_str());
    QVERIFY(refreshed.tokens.accessToken != signIn.tokens.accessToken);
    QCOMPARE(refreshed.tokens.refreshToken, signIn.tokens.refreshToken);
    QVERIFY(HasFreshAccessToken(refreshed.tokens, platform::Now()));
    CImapClient imap(imaps, m_login, "");
    imap.SetAccessToken(refreshed.tokens.accessToken);
    QVERIFY2(imap.Connect(), imap.GetErrorText().c_str());
}

void OAuthServerTest::revokedRefreshTokenTellsTheAdult()
{
    const OAuthResult signIn = SignIn();
    QVERIFY2(signIn.ok, signIn.error.text.c_str());
    QVERIFY(RevokeRefreshToken(Url(""), signIn.tokens.refreshToken));
    const OAuthResult refreshed = RefreshAccessToken(m_endpoints, signIn.tokens.refreshToken);
    QVERIFY(!refreshed.ok);
    QCOMPARE(refreshed.error.kind, MailErrorKind::TokenRefused);
    QCOMPARE(MailTroubleOf(refreshed.error), MailTrouble::SignInAgain);
    const std::string told = MailFailureText(MailTask::Fetch, refreshed.error);
    QVERIFY2(told.find("logge inn p\xe5 nytt") != std::string::npos, told.c_str());
    const std::string advice = MailSetupAdvice(MailTask::Fetch, refreshed.error, "imaps://127.0.0.1", {});
    QVERIFY2(advice.find("Logg inn") != std::string::npos, advice.c_str());

    // A token the server refuses at login is the same trouble, on every protocol.
    for (const QString key : {"POP3S_PORT", "IMAPS_PORT", "SMTPS_PORT"})
    {
        const std::string port = m_info.Value(key).toStdString();
        std::unique_ptr<MailClient> client;
        bool connected = false;
        if (key == "POP3S_PORT")
        {
            auto pop3 = std::make_unique<CPop3Client>("pop3s://127.0.0.1:" + port, m_login, "");
            pop3->SetAccessToken(signIn.tokens.accessToken + "x");
            connected = pop3->Connect();
            client = std::move(pop3);
        }
        else if (key == "IMAPS_PORT")
        {
            auto imap = std::make_unique<CImapClient>("imaps://127.0.0.1:" + port, m_login, "");
            imap->SetAccessToken(signIn.tokens.accessToken + "x");
            connected = imap->Connect();
            client = std::move(imap);
        }
        else
        {
            auto smtp = std::make_unique<CSMTP>("smtps://127.0.0.1:" + port, m_login, "");
            smtp->SetAccessToken(signIn.tokens.accessToken + "x");
            connected = smtp->Connect();
            client = std::move(smtp);
        }
        QVERIFY2(!connected, qPrintable(key));
        QCOMPARE(client->GetError().kind, MailErrorKind::TokenRefused);
    }
}

void OAuthServerTest::codeNeedsItsVerifier()
{
    // A code taken by someone without the verifier is worth nothing.
    const OAuthResult stolen = SignIn(platform::MakePkcePair().verifier);
    QVERIFY(!stolen.ok);
    QCOMPARE(stolen.error.kind, MailErrorKind::TokenRefused);
}

void OAuthServerTest::browserAnswerChecked_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("value");
    using Outcome = RedirectRequest::Outcome;
    QTest::newRow("code and state") << QByteArray("GET /?code=abc%2Fd&state=S1 HTTP/1.1\r\n")
                                    << int(Outcome::Code) << QByteArray("abc/d");
    QTest::newRow("state first") << QByteArray("GET /?state=S1&code=x HTTP/1.1\r\n") << int(Outcome::Code)
                                 << QByteArray("x");
    QTest::newRow("refused") << QByteArray("GET /?error=access_denied&state=S1 HTTP/1.1\r\n")
                             << int(Outcome::Refused) << QByteArray("access_denied");
    QTest::newRow("another state") << QByteArray("GET /?code=x&state=S2 HTTP/1.1\r\n")
                                   << int(Outcome::WrongState) << QByteArray();
    QTest::newRow("no state") << QByteArray("GET /?code=x HTTP/1.1\r\n") << int(Outcome::WrongState)
                              << QByteArray();
    QTest::newRow("empty code") << QByteArray("GET /?code=&state=S1 HTTP/1.1\r\n") << int(Outcome::NotOurs)
                                << QByteArray();
    QTest::newRow("favicon") << QByteArray("GET /favicon.ico HTTP/1.1\r\n") << int(Outcome::NotOurs)
                             << QByteArray();
    QTest::newRow("another path") << QByteArray("GET /x?code=x&state=S1 HTTP/1.1\r\n")
                                  << int(Outcome::NotOurs) << QByteArray();
    QTest::newRow("a post") << QByteArray("POST /?code=x&state=S1 HTTP/1.1\r\n") << int(Outcome::NotOurs)
                            << QByteArray();
}

void OAuthServerTest::browserAnswerChecked()
{
    QFETCH(QByteArray, request);
    QFETCH(int, outcome);
    QFETCH(QByteArray, value);
    const RedirectRequest read = ReadRedirectRequest(request.toStdString() + "Host: x\r\n\r\n", "S1");
    QCOMPARE(int(read.outcome), outcome);
    QCOMPARE(
        QByteArray::fromStdString(outcome == int(RedirectRequest::Outcome::Refused) ? read.error : read.code),
        value);
    // The page always sends the adult back to the program.
    QVERIFY(QByteArray::fromStdString(RedirectAnswerPage(read.outcome == RedirectRequest::Outcome::Code))
                .contains("tilbake til Vimlo"));
}

void OAuthServerTest::noTokenWithoutTls()
{
    // The plain SMTP port offers no STARTTLS: the token is not sent.
    const OAuthResult signIn = SignIn();
    QVERIFY2(signIn.ok, signIn.error.text.c_str());
    CSMTP smtp("127.0.0.1:" + m_info.Value("SMTP_PORT").toStdString(), m_login, "");
    smtp.SetAccessToken(signIn.tokens.accessToken);
    smtp.SetMailLog(m_logPath);
    CInternetMessage message;
    message.m_sender = m_login;
    message.AddRecipientList("nobody@elsewhere.example");
    message.m_subject = "Vimlo mail";
    message.m_body = "VIMLO: sol ";
    const bool sent = smtp.Connect() && smtp.SendMail(message);
    QVERIFY(!sent);
    const QByteArray log = LogText();
    QVERIFY(!log.contains("AUTH"));
    QVERIFY(!log.contains(QByteArray::fromStdString(signIn.tokens.accessToken)));
}

QTEST_GUILESS_MAIN(OAuthServerTest)
#include "OAuthServerTest.moc"
