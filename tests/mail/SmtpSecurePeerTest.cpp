// CSMTP on servers written with TLS, against scripted peers: EHLO, STARTTLS and
// AUTH, and what a real server will not do on demand (no AUTH offered,
// STARTTLS refused, a handshake cut short). Rows marked "pretend" play the
// conversation inside TLS in the clear; "real" rows do a real handshake.

#include "MailErrorKinds.h"
#include "ScriptedServer.h"
#include "common/ScriptedTlsPeer.h"
#include "common/SmtpScript.h"
#include "mail/Smtp.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace
{

constexpr auto kTimeLimit = 400ms;

const QString kPlain = QStringLiteral("AGFubmEAYW5uYS1wYXNz"); // NUL anna NUL anna-pass

QStringList Ehlo(const QStringList& extensions)
{
    return SmtpEhlo(extensions);
}

QStringList StartTls()
{
    return SmtpStartTls();
}

QStringList LoggedIn()
{
    return {"S: 235 2.7.0 Authentication successful"};
}

QStringList SendAndQuit()
{
    return SmtpEnvelope("354 go") + SmtpData({"VIMLO: sol "}) + SmtpQueuedAndQuit();
}

} // namespace

class SmtpSecurePeerTest : public QObject
{
    Q_OBJECT

  private slots:
    void conversation_data();
    void conversation();
    void eightBitDeclared_data();
    void eightBitDeclared();
    void repliesBeforeTlsAreDropped();
    void invalidServerTextConnectsNowhere();
};

void SmtpSecurePeerTest::conversation_data()
{
    // The port in the text only decides how the connection is secured: the
    // test's socket goes to the peer's port whatever the text says.
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<bool>("pretend");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<QString>("error");
    QTest::addColumn<MailErrorKind>("kind");
    QTest::addColumn<int>("tlsStarts");
    QTest::addColumn<int>("piece");

    const QString starttls = "smtp+starttls://127.0.0.1";
    const QString smtps = "smtps://127.0.0.1";
    const QStringList greeting{"S: 220 mail.vimlo.test ESMTP"};
    struct Case
    {
        const char* name;
        QString serverText;
        bool pretend;
        QString login;
        QStringList script;
        bool sends;
        QString error;
        MailErrorKind kind;
        int tlsStarts;
    };
    const QList<Case> cases = {
        {"STARTTLS, then AUTH PLAIN", starttls, true, "anna",
         greeting + Ehlo({"PIPELINING", "STARTTLS"}) + StartTls() + Ehlo({"AUTH PLAIN LOGIN", "8BITMIME"}) +
             QStringList{"C: AUTH PLAIN " + kPlain} + LoggedIn() + SendAndQuit(),
         true, "OK", MailErrorKind::None, 1},
        {"AUTH LOGIN when only that is offered", starttls, true, "anna",
         greeting + Ehlo({"STARTTLS"}) + StartTls() + Ehlo({"AUTH=LOGIN"}) +
             QStringList{"C: AUTH LOGIN", "S: 334 VXNlcm5hbWU6", "C: YW5uYQ==", "S: 334 UGFzc3dvcmQ6",
                         "C: YW5uYS1wYXNz"} +
             LoggedIn() + SendAndQuit(),
         true, "OK", MailErrorKind::None, 1},
        {"TLS from the first byte", smtps, true, "anna",
         greeting + Ehlo({"auth login plain"}) + QStringList{"C: AUTH PLAIN " + kPlain} + LoggedIn() +
             SendAndQuit(),
         true, "OK", MailErrorKind::None, 1},
        {"port 587 means STARTTLS", "127.0.0.1:587", true, "anna",
         greeting + Ehlo({"STARTTLS"}) + StartTls() + Ehlo({"AUTH PLAIN"}) +
             QStringList{"C: AUTH PLAIN " + kPlain} + LoggedIn() + SendAndQuit(),
         true, "OK", MailErrorKind::None, 1},
        {"no account: no AUTH", smtps, true, "", greeting + Ehlo({"AUTH PLAIN"}) + SendAndQuit(), true, "OK",
         MailErrorKind::None, 1},
        {"port 465 means TLS", "127.0.0.1:465", true, "anna",
         greeting + Ehlo({"AUTH PLAIN"}) + QStringList{"C: AUTH PLAIN " + kPlain} + LoggedIn() +
             SendAndQuit(),
         true, "OK", MailErrorKind::None, 1},
        {"bare host, a server from before EHLO: HELO, no password", "127.0.0.1", true, "anna",
         greeting +
             QStringList{"C: EHLO *", "S: 502 5.5.2 Error: command not recognized", "C: HELO *",
                         "S: 250 mail.vimlo.test"} +
             SendAndQuit(),
         true, "OK", MailErrorKind::None, 0},
        {"other ports: plain without STARTTLS, no password", "127.0.0.1:2525", true, "anna",
         greeting + Ehlo({"AUTH PLAIN LOGIN", "8BITMIME"}) + SendAndQuit(), true, "OK", MailErrorKind::None,
         0},
        {"bare host: STARTTLS when offered, then AUTH", "127.0.0.1", true, "anna",
         greeting + Ehlo({"PIPELINING", "STARTTLS"}) + StartTls() + Ehlo({"AUTH PLAIN LOGIN"}) +
             QStringList{"C: AUTH PLAIN " + kPlain} + LoggedIn() + SendAndQuit(),
         true, "OK", MailErrorKind::None, 1},
        {"plain form: STARTTLS when offered, no AUTH after it", "smtp://127.0.0.1:587", true, "anna",
         greeting + Ehlo({"STARTTLS"}) + StartTls() + Ehlo({"8BITMIME"}) + SendAndQuit(), true, "OK",
         MailErrorKind::None, 1},
        {"bare host: wrong password over STARTTLS", "127.0.0.1", true, "anna",
         greeting + Ehlo({"STARTTLS"}) + StartTls() + Ehlo({"AUTH PLAIN"}) +
             QStringList{"C: AUTH PLAIN " + kPlain, "S: 535 5.7.8 Error: authentication failed"},
         false, "Invalid username/password combination", MailErrorKind::Login, 1},
        {"bare host: STARTTLS offered, then refused", "127.0.0.1", true, "anna",
         greeting + Ehlo({"STARTTLS"}) + QStringList{"C: STARTTLS", "S: 454 4.7.0 TLS not available"}, false,
         "454:SMTP server refused STARTTLS", MailErrorKind::Tls, 0},
        {"bare host: handshake cut short after STARTTLS", "127.0.0.1", false, "anna",
         greeting + Ehlo({"STARTTLS"}) + StartTls() + QStringList{"X:"}, false, "TLS handshake failed",
         MailErrorKind::Tls, 0},
        {"no STARTTLS, the sender refused for want of a login", "127.0.0.1", true, "anna",
         greeting + Ehlo({"AUTH PLAIN"}) +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 530 5.7.0 Authentication required"} +
             SmtpQuit(),
         false, "No TLS: password not sent", MailErrorKind::Tls, 0},
        {"no STARTTLS, the recipient refused as relaying", "127.0.0.1", true, "anna",
         greeting + Ehlo({"AUTH PLAIN"}) +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 2.1.0 Ok",
                         "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 554 5.7.1 <bjorn@vimlo.test>: Relay access denied", "C: DATA",
                         "S: 554 5.5.1 Error: no valid recipients"} +
             SmtpQuit(),
         false, "No TLS: password not sent", MailErrorKind::Tls, 0},
        {"no STARTTLS, an unknown recipient is still that", "127.0.0.1", true, "anna",
         greeting + Ehlo({"AUTH PLAIN"}) +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 2.1.0 Ok",
                         "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 550 5.1.1 <bjorn@vimlo.test>: Recipient address rejected", "C: DATA",
                         "S: 554 5.5.1 Error: no valid recipients"} +
             SmtpQuit(),
         false, "550:SMTP server error", MailErrorKind::Recipient, 0},
        {"no account and no STARTTLS: a relay refusal stays one", "127.0.0.1", true, "",
         greeting + Ehlo({"AUTH PLAIN"}) +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 530 5.7.0 Authentication required"} +
             SmtpQuit(),
         false, "530:SMTP server error", MailErrorKind::Refused, 0},
        {"no AUTH offered after STARTTLS", starttls, true, "anna",
         greeting + Ehlo({"STARTTLS"}) + StartTls() + Ehlo({"8BITMIME"}), false,
         "SMTP server offers no login that Vimlo knows", MailErrorKind::Login, 1},
        {"only mechanisms we do not speak", smtps, true, "anna", greeting + Ehlo({"AUTH CRAM-MD5 XOAUTH2"}),
         false, "SMTP server offers no login that Vimlo knows", MailErrorKind::Login, 1},
        {"STARTTLS not offered: no login in the clear", starttls, true, "anna",
         greeting + Ehlo({"AUTH PLAIN LOGIN"}), false, "SMTP server does not offer STARTTLS",
         MailErrorKind::Tls, 0},
        {"STARTTLS refused", starttls, true, "anna",
         greeting + Ehlo({"STARTTLS"}) + QStringList{"C: STARTTLS", "S: 454 4.7.0 TLS not available"}, false,
         "454:SMTP server refused STARTTLS", MailErrorKind::Tls, 0},
        {"wrong password", starttls, true, "anna",
         greeting + Ehlo({"STARTTLS"}) + StartTls() + Ehlo({"AUTH PLAIN"}) +
             QStringList{"C: AUTH PLAIN " + kPlain, "S: 535 5.7.8 Error: authentication failed"},
         false, "Invalid username/password combination", MailErrorKind::Login, 1},
        {"AUTH LOGIN refused at the name", smtps, true, "anna",
         greeting + Ehlo({"AUTH LOGIN"}) + QStringList{"C: AUTH LOGIN", "S: 504 5.5.4 Unrecognized"}, false,
         "504:SMTP login failed", MailErrorKind::Login, 1},
        {"EHLO refused", smtps, true, "anna", greeting + QStringList{"C: EHLO *", "S: 502 5.5.2 Error"},
         false, "502:SMTP server error", MailErrorKind::Refused, 1},
        {"hang-up after STARTTLS", starttls, true, "anna",
         greeting + Ehlo({"STARTTLS"}) + StartTls() + QStringList{"X:"}, false, "Socket Error",
         MailErrorKind::Socket, 1},
        {"handshake cut short", starttls, false, "anna",
         greeting + Ehlo({"STARTTLS"}) + StartTls() + QStringList{"X:"}, false, "TLS handshake failed",
         MailErrorKind::Tls, 0},
        {"a plain server on a TLS port", smtps, false, "anna", greeting + QStringList{"X:"}, false,
         "TLS handshake failed", MailErrorKind::Tls, 0},
    };
    NewRowsWholeAndInPieces(cases,
                            [](QTestData& row, const Case& c) {
                                row << c.serverText << c.pretend << c.login << c.script << c.sends << c.error
                                    << c.kind << c.tlsStarts;
                            });
}

void SmtpSecurePeerTest::conversation()
{
    QFETCH(QString, serverText);
    QFETCH(bool, pretend);
    QFETCH(QString, login);
    QFETCH(QStringList, script);
    QFETCH(bool, sends);
    QFETCH(QString, error);
    QFETCH(MailErrorKind, kind);
    QFETCH(int, tlsStarts);
    QFETCH(int, piece);

    ScriptedServer server(script);
    QStringList tlsHosts;
    {
        CSMTP smtp(serverText.toStdString(), login.toStdString(), login.isEmpty() ? "" : "anna-pass");
        smtp.SetSocketFactory(ScriptedTlsPeerSockets(pretend, piece, kTimeLimit, server.Port(), &tlsHosts));

        CInternetMessage message;
        message.m_sender = "anna@vimlo.test";
        QVERIFY(message.AddRecipientList("bjorn@vimlo.test"));
        message.m_subject = "Vimlo mail";
        message.m_body = "VIMLO: sol ";
        const bool ok = smtp.Connect() && smtp.SendMail(message) && smtp.Disconnect();
        QCOMPARE(ok, sends);
        QCOMPARE(QString::fromStdString(smtp.GetErrorText()), error);
        QCOMPARE(smtp.GetError().kind, kind);
    }
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QCOMPARE(tlsHosts, QStringList(tlsStarts, "127.0.0.1"));
}

void SmtpSecurePeerTest::eightBitDeclared_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QStringList>("opening");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("mailFrom");
    QTest::addColumn<bool>("takesEightBit");

    const QString eightBit = QString::fromLatin1("VIMLO: \xe6"
                                                 "ble ");
    const QStringList greeting{"S: 220 mail.vimlo.test ESMTP"};
    const QStringList withoutEhlo = greeting + QStringList{"C: EHLO *", "S: 500 5.5.1 Unknown command",
                                                           "C: HELO *", "S: 250 mail.vimlo.test"};
    QTest::newRow("8BITMIME and 8-bit text: declared")
        << "127.0.0.1" << greeting + Ehlo({"8BITMIME"}) << eightBit
        << "C: MAIL From: <anna@vimlo.test> BODY=8BITMIME" << true;
    QTest::newRow("8BITMIME and ASCII text: nothing to declare")
        << "127.0.0.1" << greeting + Ehlo({"8BITMIME"}) << "VIMLO: sol "
        << "C: MAIL From: <anna@vimlo.test>" << true;
    QTest::newRow("no 8BITMIME: not declared") << "127.0.0.1" << greeting + Ehlo({"PIPELINING"}) << eightBit
                                               << "C: MAIL From: <anna@vimlo.test>" << false;
    QTest::newRow("a server from before EHLO takes 7 bits")
        << "127.0.0.1" << withoutEhlo << eightBit << "C: MAIL From: <anna@vimlo.test>" << false;
    QTest::newRow("8BITMIME asked again after STARTTLS")
        << "smtp+starttls://127.0.0.1" << greeting + Ehlo({"STARTTLS"}) + StartTls() + Ehlo({"8BITMIME"})
        << eightBit << "C: MAIL From: <anna@vimlo.test> BODY=8BITMIME" << true;
    QTest::newRow("8BITMIME before STARTTLS only counts before it")
        << "smtp+starttls://127.0.0.1" << greeting + Ehlo({"STARTTLS", "8BITMIME"}) + StartTls() + Ehlo({})
        << eightBit << "C: MAIL From: <anna@vimlo.test>" << false;
}

void SmtpSecurePeerTest::eightBitDeclared()
{
    QFETCH(QString, serverText);
    QFETCH(QStringList, opening);
    QFETCH(QString, body);
    QFETCH(QString, mailFrom);
    QFETCH(bool, takesEightBit);

    QStringList script = opening + SendAndQuit();
    script[script.indexOf("C: MAIL From: <anna@vimlo.test>")] = mailFrom;
    script[script.indexOf("C: VIMLO: sol ")] = "C: " + body;
    ScriptedServer server(script);
    {
        CSMTP smtp(serverText.toStdString(), "", "");
        smtp.SetSocketFactory(ScriptedTlsPeerSockets(true, 0, kTimeLimit, server.Port(), nullptr));
        CInternetMessage message;
        message.m_sender = "anna@vimlo.test";
        QVERIFY(message.AddRecipientList("bjorn@vimlo.test"));
        message.m_subject = "Vimlo mail";
        message.m_body = body.toLatin1().toStdString();
        QVERIFY(smtp.Connect());
        QCOMPARE(smtp.TakesEightBitMime(), takesEightBit);
        QVERIFY2(smtp.SendMail(message), smtp.GetErrorText().c_str());
        QVERIFY(smtp.Disconnect());
    }
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void SmtpSecurePeerTest::repliesBeforeTlsAreDropped()
{
    // Someone on the way adds an EHLO reply offering AUTH to the STARTTLS
    // reply, in the same packet. It must not be read as the reply to the EHLO
    // inside TLS: the server's real reply offers no login, and nothing more may
    // be sent.
    ScriptedServer server(QStringList{"S: 220 mail.vimlo.test ESMTP"} + Ehlo({"STARTTLS"}) +
                          QStringList{"C: STARTTLS", "S: 220 2.0.0 Ready to start TLS", "S: 250-injected",
                                      "S: 250 AUTH PLAIN", "C: EHLO *", "S: 250 mail.vimlo.test"});
    QStringList tlsHosts;
    {
        CSMTP smtp("smtp+starttls://127.0.0.1", "anna", "anna-pass");
        smtp.SetSocketFactory(RedirectFactory(PretendTlsFactory(0, kTimeLimit, &tlsHosts), server.Port()));
        QVERIFY(!smtp.Connect());
        QCOMPARE(smtp.GetErrorText(), std::string("SMTP server offers no login that Vimlo knows"));
    }
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QCOMPARE(tlsHosts, QStringList{"127.0.0.1"});
}

void SmtpSecurePeerTest::invalidServerTextConnectsNowhere()
{
    ScriptedServer server({}); // expects no connection
    for (const char* text : {"", "smtps://", "pop3s://127.0.0.1", "127.0.0.1:0", "127.0.0.1:70000",
                             "smtp://mail server", "[::1", "smtps://[127.0.0.1]:465"})
    {
        CSMTP smtp(text, "anna", "anna-pass");
        smtp.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
        QVERIFY2(!smtp.Connect(), text);
        QCOMPARE(smtp.GetErrorText(), std::string("Invalid server address"));
        QCOMPARE(smtp.GetError().kind, MailErrorKind::Connect);
    }
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_GUILESS_MAIN(SmtpSecurePeerTest)
#include "SmtpSecurePeerTest.moc"
