// CSMTP against scripted peers: each row is one server behaviour, run with the
// replies whole and cut into pieces of one and of three bytes.

#include "MailErrorKinds.h"
#include "ScriptedServer.h"
#include "common/SmtpScript.h"
#include "mail/Smtp.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace
{

// Short enough for the silent-server rows, long enough for a loaded machine.
constexpr auto kTimeLimit = 400ms;

// The shared script parts under the short names the rows below use.
QStringList Greeting()
{
    return SmtpGreeting("mail.vimlo.test ESMTP Postfix");
}
QStringList Envelope()
{
    return SmtpEnvelope();
}
QStringList Data(const QStringList& bodyLines)
{
    return SmtpData(bodyLines);
}
QStringList Quit()
{
    return SmtpQuit();
}

} // namespace

class SmtpPeerTest : public QObject
{
    Q_OBJECT

  private slots:
    void conversation_data();
    void conversation();
    void notConnectedSendsNothing();
    void connectRefused();
    void connectTimeLimit();
    void lineBreakRefused_data();
    void lineBreakRefused();
};

void SmtpPeerTest::conversation_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QByteArray>("body");
    // Each step: an operation and the result it must give.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("error");
    QTest::addColumn<MailErrorKind>("kind");
    QTest::addColumn<int>("replyLimit");
    QTest::addColumn<int>("piece");
    QTest::addColumn<QByteArray>("recipients");
    QTest::addColumn<QByteArray>("blind"); // a blind copy's address, or none

    struct Case
    {
        const char* name;
        QStringList script;
        QByteArray body;
        QStringList steps;
        QString error;
        MailErrorKind kind;
        int replyLimit;
        QByteArray recipients = "bjorn@vimlo.test";
        QByteArray blind = "";
    };
    const QByteArray line = "VIMLO: sol hus ";
    const QList<Case> cases = {
        {"whole conversation",
         Greeting() + Envelope() + Data({line}) + QStringList{"S: 250 2.0.0 Ok: queued"} + Quit(),
         line,
         {"Connect=1", "SendMail=1", "Disconnect=1"},
         "OK",
         MailErrorKind::None,
         0},
        {"multi-line replies are read whole",
         QStringList{"S: 220-mail.vimlo.test ESMTP", "S: 220-second line", "S: 220 last line", "C: HELO *",
                     "S: 250-mail.vimlo.test", "S: 250-PIPELINING", "S: 250 8BITMIME"} +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250-first", "S: 250 Ok",
                         "C: RCPT TO: <bjorn@vimlo.test>", "S: 250 Ok", "C: DATA", "S: 354-go on",
                         "S: 354 go"} +
             Data({line}) + QStringList{"S: 250-queued", "S: 250 as 12345"} +
             QStringList{"C: QUIT", "S: 221-bye", "S: 221 bye"},
         line,
         {"Connect=1", "SendMail=1", "Disconnect=1"},
         "OK",
         MailErrorKind::None,
         0},
        {"554 greeting",
         {"S: 554 no service"},
         line,
         {"Connect=0"},
         "Server didn't respond.",
         MailErrorKind::Connect,
         0},
        {"greeting then hang-up",
         {"X:"},
         line,
         {"Connect=0"},
         "Server didn't respond.",
         MailErrorKind::Connect,
         0},
        {"silent greeting",
         {"W:"},
         line,
         {"Connect=0"},
         "Server didn't respond.",
         MailErrorKind::NoGreeting,
         0},
        {"501 to HELO",
         {"S: 220 hello", "C: HELO *", "S: 501 5.5.4 Syntax: HELO hostname"},
         line,
         {"Connect=0"},
         "501:SMTP server error",
         MailErrorKind::Refused,
         0},
        {"hang-up after HELO",
         {"S: 220 hello", "C: HELO *", "X:"},
         line,
         {"Connect=0"},
         "Socket Error",
         MailErrorKind::Socket,
         0},
        // A refused recipient is the reason the send fails, whatever DATA gets after it.
        {"550 to RCPT, 503 to DATA",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 550 5.1.1 User unknown", "C: DATA", "S: 503 5.5.1 Error: need RCPT command"} +
             Quit(),
         line,
         {"Connect=1", "SendMail=0", "Disconnect=1"},
         "550:SMTP server error",
         MailErrorKind::Recipient,
         0},
        {"554 to RCPT, 554 to DATA",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 554 5.7.1 Relay access denied", "C: DATA",
                         "S: 554 5.5.1 Error: no valid recipients"} +
             Quit(),
         line,
         {"Connect=1", "SendMail=0", "Disconnect=1"},
         "554:SMTP server error",
         MailErrorKind::Recipient,
         0},
        {"refused recipient fails the send though the data is taken",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 550 5.1.1 User unknown", "C: DATA", "S: 354 go"} +
             Data({line}) + QStringList{"S: 250 Ok"} + Quit(),
         line,
         {"Connect=1", "SendMail=0", "Disconnect=1"},
         "550:SMTP server error",
         MailErrorKind::Recipient,
         0},
        {"the first of two refusals is told",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 452 4.5.3 Too many recipients", "C: RCPT TO: <carl@vimlo.test>",
                         "S: 550 5.1.1 User unknown", "C: DATA", "S: 554 5.5.1 Error: no valid recipients"} +
             Quit(),
         line,
         {"Connect=1", "SendMail=0", "Disconnect=1"},
         "452:SMTP server error",
         MailErrorKind::Recipient,
         0,
         "bjorn@vimlo.test;carl@vimlo.test"},
        // A blind copy: a RCPT of its own after the others, named in no header line.
        {"blind copy on the same delivery",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 250 Ok", "C: RCPT TO: <carl@vimlo.test>", "S: 250 Ok", "C: DATA", "S: 354 go"} +
             Data({line}) + QStringList{"S: 250 Ok"} + Quit(),
         line,
         {"Connect=1", "SendMail=1", "Disconnect=1"},
         "OK",
         MailErrorKind::None,
         0,
         "bjorn@vimlo.test",
         "carl@vimlo.test"},
        {"a refused blind copy does not fail the letter",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 250 Ok", "C: RCPT TO: <carl@vimlo.test>", "S: 550 5.1.1 User unknown", "C: DATA",
                         "S: 354 go"} +
             Data({line}) + QStringList{"S: 250 Ok"} + Quit(),
         line,
         {"Connect=1", "SendMail=1", "Disconnect=1"},
         "OK",
         MailErrorKind::None,
         0,
         "bjorn@vimlo.test",
         "carl@vimlo.test"},
        {"no blind copy of a letter whose recipient is refused",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 550 5.1.1 User unknown", "C: RCPT TO: <carl@vimlo.test>", "S: 250 Ok", "C: RSET",
                         "S: 250 Ok"} +
             Quit(),
         line,
         {"Connect=1", "SendMail=0", "Disconnect=1"},
         "550:SMTP server error",
         MailErrorKind::Recipient,
         0,
         "bjorn@vimlo.test",
         "carl@vimlo.test"},
        {"one of two recipients refused",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 250 Ok", "C: RCPT TO: <carl@vimlo.test>", "S: 550 5.1.1 User unknown", "C: DATA",
                         "S: 354 go", "C: Date: *", "C: From: anna@vimlo.test",
                         "C: To: <bjorn@vimlo.test>,<carl@vimlo.test>", "C: Subject: Vimlo mail",
                         "C: X-Mailer: CSMTP class for MFC", "C: ", "C: " + line, "C: ", "C: .",
                         "S: 250 Ok"} +
             Quit(),
         line,
         {"Connect=1", "SendMail=0", "Disconnect=1"},
         "550:SMTP server error",
         MailErrorKind::Recipient,
         0,
         "bjorn@vimlo.test;carl@vimlo.test"},
        {"the refusal stays when the data is refused as well",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 550 5.1.1 User unknown", "C: DATA", "S: 354 go"} +
             Data({line}) + QStringList{"S: 554 5.7.1 Rejected"} + Quit(),
         line,
         {"Connect=1", "SendMail=0", "Disconnect=1"},
         "550:SMTP server error",
         MailErrorKind::Recipient,
         0},
        {"421 to MAIL",
         Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 421 closing"} + Quit(),
         line,
         {"Connect=1", "SendMail=0", "Disconnect=1"},
         "421:SMTP server error",
         MailErrorKind::Refused,
         0},
        // A line that is not three digits and a space or a dash is no SMTP
        // reply: the client gives up the connection (no QUIT).
        {"reply without digits",
         Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>", "S: hello"},
         line,
         {"Connect=1", "SendMail=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"two digits",
         Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 25 Ok"},
         line,
         {"Connect=1", "SendMail=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"four digits",
         Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 2500 Ok"},
         line,
         {"Connect=1", "SendMail=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"code run into the text",
         Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250Ok"},
         line,
         {"Connect=1", "SendMail=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"space before the code",
         Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>", "S:  250 Ok"},
         line,
         {"Connect=1", "SendMail=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"empty line",
         Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>", "S: "},
         line,
         {"Connect=1", "SendMail=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"bad line inside a multi-line reply",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250-first", "S: second", "S: 250 Ok"},
         line,
         {"Connect=1", "SendMail=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"bad reply to HELO",
         {"S: 220 hello", "C: HELO *", "S: hello yourself"},
         line,
         {"Connect=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"bad greeting",
         {"S: hello"},
         line,
         {"Connect=0"},
         "Server didn't respond.",
         MailErrorKind::Connect,
         0},
        {"bad reply to RCPT is what is told",
         Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250 Ok",
                                  "C: RCPT TO: <bjorn@vimlo.test>", "S: 5.1.1 User unknown"},
         line,
         {"Connect=1", "SendMail=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"bad reply after the data",
         Greeting() + Envelope() + Data({line}) + QStringList{"S: queued"},
         line,
         {"Connect=1", "SendMail=0"},
         "SMTP protocol error",
         MailErrorKind::Protocol,
         0},
        {"a bare code is a whole reply",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250", "C: RCPT TO: <bjorn@vimlo.test>",
                         "S: 250-", "S: 250", "C: DATA", "S: 354"} +
             Data({line}) + QStringList{"S: 250 Ok"} + Quit(),
         line,
         {"Connect=1", "SendMail=1", "Disconnect=1"},
         "OK",
         MailErrorKind::None,
         0},
        {"250 to QUIT",
         Greeting() + QStringList{"C: QUIT", "S: 250 Ok"},
         line,
         {"Connect=1", "Disconnect=0"},
         "250:SMTP server didn't terminate session",
         MailErrorKind::Refused,
         0},
        {"destructor sends QUIT", Greeting() + Quit(), line, {"Connect=1"}, "OK", MailErrorKind::None, 0},
        {"disconnect twice sends QUIT once",
         Greeting() + Quit(),
         line,
         {"Connect=1", "Disconnect=1", "Disconnect=1"},
         "OK",
         MailErrorKind::None,
         0},
        {"hang-up instead of the final 250",
         Greeting() + Envelope() + Data({line}) + QStringList{"X:"},
         line,
         {"Connect=1", "SendMail=0", "Disconnect=0"},
         "Socket Error",
         MailErrorKind::Socket,
         0},
        {"silent after the data",
         Greeting() + Envelope() + Data({line}) + QStringList{"W:"},
         line,
         {"Connect=1", "SendMail=0"},
         "Socket Error",
         MailErrorKind::Socket,
         0},
        {"reply beyond the limit",
         Greeting() +
             QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250-" + QString(200, 'x'), "S: 250 Ok"},
         line,
         {"Connect=1", "SendMail=0"},
         "Server reply too long",
         MailErrorKind::TooLong,
         100},
        {"endless multi-line reply beyond the limit",
         Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>", "S: 250-a", "S: 250-b", "S: 250-c",
                                  "S: 250-d", "S: 250-e", "S: 250-f", "S: 250-g", "S: 250-h", "S: 250-i",
                                  "S: 250 j"},
         line,
         {"Connect=1", "SendMail=0"},
         "Server reply too long",
         MailErrorKind::TooLong,
         60},
        {"body with a line end gets no second one",
         Greeting() + Envelope() + Data({"A"}) + QStringList{"S: 250 Ok"} + Quit(),
         "A\r\n",
         {"Connect=1", "SendMail=1", "Disconnect=1"},
         "OK",
         MailErrorKind::None,
         0},
        {"dot lines are doubled",
         Greeting() + Envelope() + Data({"..", "..net", "A", "...", ".."}) + QStringList{"S: 250 Ok"} +
             Quit(),
         ".\r\n.net\r\nA\r\n..\r\n.",
         {"Connect=1", "SendMail=1", "Disconnect=1"},
         "OK",
         MailErrorKind::None,
         0},
        {"8-bit bytes pass unchanged",
         Greeting() + Envelope() + Data({QString::fromLatin1("VIMLO: \x80\xe6\xf8\xe5 ")}) +
             QStringList{"S: 250 Ok"} + Quit(),
         "VIMLO: \x80\xe6\xf8\xe5 ",
         {"Connect=1", "SendMail=1", "Disconnect=1"},
         "OK",
         MailErrorKind::None,
         0},
    };

    for (const Case& c : cases)
    {
        for (int piece : {0, 1, 3})
        {
            const QByteArray name =
                QByteArray(c.name) + (piece == 0 ? " / whole" : " / pieces of " + QByteArray::number(piece));
            QTest::newRow(name.constData()) << c.script << c.body << c.steps << c.error << c.kind
                                            << c.replyLimit << piece << c.recipients << c.blind;
        }
    }
}

void SmtpPeerTest::conversation()
{
    QFETCH(QStringList, script);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, steps);
    QFETCH(QString, error);
    QFETCH(MailErrorKind, kind);
    QFETCH(int, replyLimit);
    QFETCH(int, piece);
    QFETCH(QByteArray, recipients);
    QFETCH(QByteArray, blind);

    ScriptedServer server(script);
    {
        CSMTP smtp("127.0.0.1", server.Port());
        smtp.SetSocketFactory(PieceSocketFactory(static_cast<std::size_t>(piece), kTimeLimit));
        if (replyLimit > 0)
            smtp.SetReplyLimit(static_cast<std::size_t>(replyLimit));

        CInternetMessage message;
        message.m_sender = "anna@vimlo.test";
        QVERIFY(message.AddRecipientList(recipients.toStdString()));
        if (!blind.isEmpty())
            message.AddBlindRecipient(blind.toStdString());
        message.m_subject = "Vimlo mail";
        message.m_body = body.toStdString();

        for (const QString& step : steps)
        {
            const QString operation = step.section('=', 0, 0);
            const bool expected = step.section('=', 1) == "1";
            bool result = false;
            if (operation == "Connect")
                result = smtp.Connect();
            else if (operation == "SendMail")
                result = smtp.SendMail(message);
            else if (operation == "Disconnect")
                result = smtp.Disconnect();
            else
                QFAIL(qPrintable("unknown step " + step));
            QVERIFY2(result == expected, qPrintable(step + " gave the other result; error text: " +
                                                    QString::fromStdString(smtp.GetErrorText())));
        }
        QCOMPARE(QString::fromStdString(smtp.GetErrorText()), error);
        QCOMPARE(smtp.GetError().kind, kind);
    } // the client is destroyed here; an open one sends QUIT
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void SmtpPeerTest::notConnectedSendsNothing()
{
    ScriptedServer server({}); // expects no connection
    CSMTP smtp("127.0.0.1", server.Port());
    smtp.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
    CInternetMessage message;
    message.m_sender = "anna@vimlo.test";
    message.AddRecipient("bjorn@vimlo.test", "");
    QVERIFY(!smtp.SendMail(message));
    QCOMPARE(smtp.GetErrorText(), std::string("Must be connected"));
    QCOMPARE(smtp.GetError().kind, MailErrorKind::Input);
    QVERIFY(message.m_headerText.empty()); // not prepared either
    QVERIFY(smtp.Disconnect());            // closed: true and nothing sent
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void SmtpPeerTest::connectRefused()
{
    for (const char* host : {"127.0.0.1", "::1", "localhost"})
    {
        CSMTP smtp(host, UnusedPort());
        smtp.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
        QVERIFY(!smtp.Connect());
        QCOMPARE(smtp.GetErrorText(), std::string("Unable to connect to server"));
        QCOMPARE(smtp.GetError().kind, MailErrorKind::Connect);
    }
}

void SmtpPeerTest::connectTimeLimit()
{
    FullListener listener;
    QVERIFY(listener.Port() != 0);
    CSMTP smtp("127.0.0.1", listener.Port());
    smtp.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
    QVERIFY(!smtp.Connect());
    QCOMPARE(smtp.GetErrorText(), std::string("Unable to connect to server"));
    QCOMPARE(smtp.GetError().kind, MailErrorKind::Connect);
}

void SmtpPeerTest::lineBreakRefused_data()
{
    QTest::addColumn<QByteArray>("sender");
    QTest::addColumn<QByteArray>("recipients");
    QTest::addColumn<QByteArray>("subject");
    QTest::addColumn<QString>("error");

    QTest::newRow("CR LF in the sender")
        << QByteArray("anna@vimlo.test>\r\nRCPT TO: <x@evil.example") << QByteArray("bjorn@vimlo.test")
        << QByteArray("Vimlo mail") << "Line break in e-mail address";
    QTest::newRow("LF in a recipient")
        << QByteArray("anna@vimlo.test") << QByteArray("bjorn@vimlo.test\nDATA") << QByteArray("Vimlo mail")
        << "Line break in e-mail address";
    QTest::newRow("CR in a later recipient")
        << QByteArray("anna@vimlo.test") << QByteArray("bjorn@vimlo.test;carl\r@vimlo.test")
        << QByteArray("Vimlo mail") << "Line break in e-mail address";
    QTest::newRow("CR LF in a recipient's name")
        << QByteArray("anna@vimlo.test") << QByteArray("Bjorn\r\nBcc: x <bjorn@vimlo.test>")
        << QByteArray("Vimlo mail") << "Line break in recipient name or subject";
    QTest::newRow("CR LF in the subject")
        << QByteArray("anna@vimlo.test") << QByteArray("bjorn@vimlo.test")
        << QByteArray("Vimlo mail\r\nBcc: x@evil.example") << "Line break in recipient name or subject";
}

void SmtpPeerTest::lineBreakRefused()
{
    QFETCH(QByteArray, sender);
    QFETCH(QByteArray, recipients);
    QFETCH(QByteArray, subject);
    QFETCH(QString, error);

    // Nothing of the message reaches the server: after HELO only QUIT.
    ScriptedServer server(Greeting() + Quit());
    {
        CSMTP smtp("127.0.0.1", server.Port());
        smtp.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
        QVERIFY(smtp.Connect());
        CInternetMessage message;
        message.m_sender = sender.toStdString();
        message.AddRecipientList(recipients.toStdString());
        message.m_subject = subject.toStdString();
        message.m_body = "VIMLO: sol ";
        QVERIFY(!smtp.SendMail(message));
        QCOMPARE(QString::fromStdString(smtp.GetErrorText()), error);
        QCOMPARE(smtp.GetError().kind, MailErrorKind::Input);
        QVERIFY(smtp.Disconnect());
    }
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_GUILESS_MAIN(SmtpPeerTest)
#include "SmtpPeerTest.moc"
