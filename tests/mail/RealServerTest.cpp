// The clients and vimlo-mail against real Postfix (SMTP) and Dovecot (POP3) on
// loopback, as tests/mailserver/mailserver.sh runs them. The servers must be
// up: this test fails, it does not skip, when they cannot be reached.

#include "mail/Pop3Client.h"
#include "mail/Smtp.h"
#include "platform/net/TcpSocket.h"

#include "common/MailServerInfo.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace std::chrono_literals;

namespace
{

// Passes everything on to a TCP socket; the test can cut the line under the
// client's feet.
class CuttableSocket : public platform::StreamSocket
{
  public:
    // The factory hands the socket over to the client, so the test can reach it only through the
    // pointer set here. That pointer is good only while the client keeps the socket.
    explicit CuttableSocket(CuttableSocket** self) { *self = this; }
    bool Connect(const std::string& host, unsigned port) override { return m_inner.Connect(host, port); }
    bool SendAll(std::string_view data) override { return m_inner.SendAll(data); }
    long Receive(char* buffer, std::size_t capacity) override { return m_inner.Receive(buffer, capacity); }
    void Close() override { m_inner.Close(); }
    platform::NetError LastFailure() const override { return m_inner.LastFailure(); }

  private:
    // The same limit as the TcpSocketFactory(10s) used by the other tests, so a hanging server
    // fails the test instead of blocking it.
    platform::TcpSocket m_inner{10s};
};

} // namespace

// Connection details are read once from the running servers, and each test then starts from empty
// mailboxes. Results are checked on both sides: through the clients, and in the Maildir files on
// disk, which show what the server really stored.
class RealServerTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    // Qt runs this before every test function and before each data row, so rows cannot see one
    // another's mail.
    void init();
    // No message left behind for whoever uses the servers next.
    void cleanupTestCase() { RunMailServerScript({"reset"}); }
    void sendDeliversExactBytes();
    void dotLinesSurviveTheRoundTrip();
    void fetchSeveralInOrderAndDelete();
    void deletionsTakeEffectOnlyWithQuit();
    void wrongPassword_data();
    void wrongPassword();
    void refusedRecipient_data();
    void refusedRecipient();
    void everyAddressForm_data();
    void everyAddressForm();
    void toolSendAndFetch();
    void toolFailures();

  private:
    // Each user has a directory of that name under the base the server script reports.
    QString Mailbox(const QString& user) const { return m_maildirBase + "/" + user; }
    // The files of a mailbox, waiting for `count` of them.
    QStringList WaitForMessages(const QString& user, int count)
    {
        // The result may differ from `count` if the wait was in vain, so callers compare its size
        // themselves.
        return WaitForMaildirFiles(Mailbox(user), count);
    }
    // `sent` receives the message as it is after SendMail, including the header text the client
    // generated.
    bool Send(const std::string& to, const std::string& body, CInternetMessage* sent = nullptr);
    // An unknown user gives an empty password, not an error, because QMap::value falls back to a
    // default.
    std::string Password(const QString& user) const { return m_passwords.value(user).toStdString(); }

    // These stay empty or zero until initTestCase fills them, which is why it checks for values
    // above zero.
    unsigned m_smtpPort = 0;
    unsigned m_pop3Port = 0;
    QString m_domain;
    QString m_maildirBase;
    QMap<QString, QString> m_passwords;
};

void RealServerTest::initTestCase()
{
    QString missing;
    // On failure `missing` says what is lacking, and it becomes the message of the failed check.
    const std::optional<MailServerInfo> info = ReadyMailServers({"SMTP_PORT", "POP3_PORT"}, missing);
    QVERIFY2(info, qPrintable(missing));
    m_smtpPort = info->Port("SMTP_PORT");
    m_pop3Port = info->Port("POP3_PORT");
    m_domain = info->Value("DOMAIN");
    m_maildirBase = info->Value("MAILDIR_BASE");
    m_passwords = info->passwords;
    // A failure here makes Qt skip the tests that follow, so they need not check these values
    // again.
    QVERIFY(m_smtpPort > 0 && m_pop3Port > 0 && !m_domain.isEmpty() && m_passwords.contains("bjorn"));
}

void RealServerTest::init()
{
    // Resetting before the test as well as after the run also covers mail left by a run that was
    // broken off.
    QVERIFY(RunMailServerScript({"reset"}));
    // Waits until each mailbox is really empty. Later waits for a number of files can then count
    // only what the test itself sent.
    for (const QString& user : m_passwords.keys())
        QCOMPARE(WaitForMessages(user, 0).size(), 0);
}

// Sends one message from anna through a fresh SMTP session and reports whether all three steps
// worked. The warning prints the client's error, since callers see only a bool.
bool RealServerTest::Send(const std::string& to, const std::string& body, CInternetMessage* sent)
{
    CSMTP smtp("127.0.0.1", m_smtpPort);
    smtp.SetSocketFactory(platform::TcpSocketFactory(10s));
    CInternetMessage message;
    message.m_sender = "anna@" + m_domain.toStdString();
    message.AddRecipientList(to);
    message.m_subject = "Vimlo mail";
    message.m_body = body;
    // SendMail runs only on an open session, and Disconnect only after an accepted message, so the
    // error text printed below is from the step that failed.
    const bool ok = smtp.Connect() && smtp.SendMail(message) && smtp.Disconnect();
    if (!ok)
        qWarning() << "SMTP:" << smtp.GetErrorText().c_str();
    // Copied after SendMail because m_headerText is read from this copy; a copy taken earlier
    // would lack the generated Date line.
    if (sent)
        *sent = message;
    return ok;
}

void RealServerTest::sendDeliversExactBytes()
{
    // A lone \x80 and the bytes after it are not valid UTF-8, so a conversion anywhere on the way
    // would change them. The space at the end would reveal trimming.
    const std::string body = "VIMLO: sol \x80 \xe6\xf8\xe5 \xc6\xd8\xc5 hus ";
    CInternetMessage sent;
    QVERIFY(Send("bjorn@" + m_domain.toStdString(), body, &sent));

    const QStringList files = WaitForMessages("bjorn", 1);
    QCOMPARE(files.size(), 1);
    QFile file(files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();

    // Postfix stores LF line ends and adds its own trace headers and a
    // Message-Id; what remains must be our header lines, in order, unchanged.
    const qsizetype split = stored.indexOf("\n\n");
    // indexOf gives -1 when there is no empty line, and 0 would mean there are no headers at all;
    // both are ruled out before left(split) is used.
    QVERIFY(split > 0);
    QList<QByteArray> lines;
    for (const QByteArray& line : stored.left(split).split('\n'))
    {
        // A header line that begins with a tab or a space continues the one before it. Joining
        // them makes "Received: from a" and "\tby b" one entry, so the filter below drops the
        // whole header and leaves no loose second half. The isEmpty check keeps last() off an
        // empty list.
        if ((line.startsWith('\t') || line.startsWith(' ')) && !lines.isEmpty())
            lines.last() += "\n" + line;
        else
            lines << line;
    }
    QList<QByteArray> ours;
    for (const QByteArray& line : lines)
    {
        static const QList<QByteArray> added = {
            "Return-Path: ", "X-Original-To: ", "Delivered-To: ", "Received: ", "Message-Id: "};
        // The comparison is by exact prefix, colon and space included, so one of the client's own
        // headers that merely resembles a server header is kept.
        if (std::none_of(added.begin(), added.end(),
                         [&](const QByteArray& name) { return line.startsWith(name); }))
            ours << line;
    }
    // The date cannot be known in advance, so it is taken from the client's own header text:
    // everything before the first CR. This relies on Date being the first header, which the next
    // check confirms.
    const QByteArray date = QByteArray::fromStdString(sent.m_headerText).split('\r').first();
    QVERIFY(date.startsWith("Date: "));
    // The sender stands without angle brackets and the recipient with them; that is the form the
    // client writes, and it must arrive unaltered.
    const QList<QByteArray> expected = {date, "From: anna@" + m_domain.toLatin1(),
                                        "To: <bjorn@" + m_domain.toLatin1() + ">", "Subject: Vimlo mail",
                                        "X-Mailer: CSMTP class for MFC"};
    QCOMPARE(ours, expected);
    // Our block arrives in one piece, not interleaved with added headers.
    QVERIFY(stored.contains(expected.join('\n') + "\n"));
    // The body line with its 8-bit bytes, then the empty line before the end mark.
    QCOMPARE(stored.mid(split + 2), QByteArray::fromStdString(body) + "\n\n");
}

void RealServerTest::dotLinesSurviveTheRoundTrip()
{
    // A line that is only a dot is SMTP's end mark, so without dot doubling the message would stop
    // after ".net". On the wire ".net" must become "..net", "." becomes ".." and ".." becomes
    // "...". The dot inside "A . B" is not at the start of a line and must stay single. The last
    // line is a dot with no line end of its own.
    const std::string body = ".net\r\n.\r\n..\r\nA . B\r\n.";
    QVERIFY(Send("bjorn@" + m_domain.toStdString(), body));
    const QStringList files = WaitForMessages("bjorn", 1);
    QCOMPARE(files.size(), 1);
    QFile file(files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // Postfix took one dot off every line that begins with one: the text is ours.
    QVERIFY2(stored.endsWith("\n\n.net\n.\n..\nA . B\n.\n\n"), stored.constData());

    // The way back has the same hazard, as POP3 also ends a message with a single dot; here the
    // server doubles the dots and the client has to take them off.
    CPop3Client pop3("127.0.0.1", m_pop3Port, "bjorn", Password("bjorn"));
    pop3.SetSocketFactory(platform::TcpSocketFactory(10s));
    QVERIFY(pop3.Connect());
    QCOMPARE(pop3.GetMessageCount(), 1);
    CInternetMessage message;
    QVERIFY(pop3.RetrieveMessage(1, message));
    // The two extra line ends come from sending: one closes the last body line, the other is the
    // empty line before the end mark.
    QCOMPARE(message.m_body, body + "\r\n\r\n");
    QVERIFY(pop3.Disconnect());
}

// Sends three messages to carl, then fetches and deletes them in one session and checks that the
// numbers follow the order of delivery.
void RealServerTest::fetchSeveralInOrderAndDelete()
{
    const std::string carl = "carl@" + m_domain.toStdString();
    // One at a time, so that the delivery order is the sending order.
    for (int i = 1; i <= 3; ++i)
    {
        QVERIFY(Send(carl, "VIMLO: message " + std::to_string(i) + " \xe6"));
        // The next message is not sent until this one is on disk.
        QCOMPARE(WaitForMessages("carl", i).size(), i);
        QThread::msleep(20); // distinct delivery times for Dovecot's order
    }

    {
        CPop3Client pop3("127.0.0.1", m_pop3Port, "carl", Password("carl"));
        pop3.SetSocketFactory(platform::TcpSocketFactory(10s));
        QVERIFY2(pop3.Connect(), pop3.GetErrorText().c_str());
        QCOMPARE(pop3.GetMessageCount(), 3);
        // Message numbers start at 1 in POP3, whereas GetRecipient below counts from 0.
        for (int i = 1; i <= 3; ++i)
        {
            CInternetMessage message;
            QVERIFY2(pop3.RetrieveMessage(i, message), pop3.GetErrorText().c_str());
            QCOMPARE(message.m_sender, "anna@" + m_domain.toStdString());
            QCOMPARE(message.m_subject, std::string("Vimlo mail"));
            QCOMPARE(message.GetRecipientCount(), 1);
            std::string address, name;
            QVERIFY(message.GetRecipient(address, name, 0));
            QCOMPARE(address, carl);
            // The To header holds only an address, so the display name has to come back empty.
            QCOMPARE(name, std::string());
            QCOMPARE(message.m_body, "VIMLO: message " + std::to_string(i) + " \xe6\r\n\r\n");
            QVERIFY(message.m_headerText.find("X-Mailer: CSMTP class for MFC") != std::string::npos);
            // Deleting inside the loop is fine for the numbering: POP3 only marks a message, and
            // the others keep their numbers until the session ends.
            QVERIFY(pop3.DeleteMessage(i));
        }
        QVERIFY(pop3.Disconnect());
        QCOMPARE(pop3.GetErrorText(), std::string("OK"));
    }
    // QUIT made the deletions take effect.
    QCOMPARE(WaitForMessages("carl", 0).size(), 0);
    // A second session asks the server itself, so the result does not rest on the files alone.
    CPop3Client again("127.0.0.1", m_pop3Port, "carl", Password("carl"));
    QVERIFY(again.Connect());
    QCOMPARE(again.GetMessageCount(), 0);
    QVERIFY(again.Disconnect());
}

// Marks both messages as deleted, then breaks the line before QUIT. POP3 removes marked messages
// only after a QUIT, so a new session must still find both.
void RealServerTest::deletionsTakeEffectOnlyWithQuit()
{
    const std::string bjorn = "bjorn@" + m_domain.toStdString();
    QVERIFY(Send(bjorn, "VIMLO: one "));
    QVERIFY(Send(bjorn, "VIMLO: two "));
    QCOMPARE(WaitForMessages("bjorn", 2).size(), 2);

    {
        // Null until the factory runs inside Connect(). It is declared before the client because
        // the factory's lambda holds a reference to it.
        CuttableSocket* socket = nullptr;
        CPop3Client pop3("127.0.0.1", m_pop3Port, "bjorn", Password("bjorn"));
        pop3.SetSocketFactory([&socket] { return std::make_unique<CuttableSocket>(&socket); });
        QVERIFY(pop3.Connect());
        QCOMPARE(pop3.GetMessageCount(), 2);
        QVERIFY(pop3.DeleteMessage(1));
        QVERIFY(pop3.DeleteMessage(2));
        socket->Close(); // the line breaks before QUIT
        // QUIT can no longer be sent. Disconnect has to report that, since a caller told "true"
        // would believe the messages were gone.
        QVERIFY(!pop3.Disconnect());
        QCOMPARE(pop3.GetErrorText(), std::string("Socket Error"));
    }
    CPop3Client pop3("127.0.0.1", m_pop3Port, "bjorn", Password("bjorn"));
    QVERIFY(pop3.Connect());
    QCOMPARE(pop3.GetMessageCount(), 2);
    QVERIFY(pop3.Disconnect());
}

void RealServerTest::wrongPassword_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "bjorn"
                                    << "not-the-password";
    QTest::newRow("unknown user") << "nobody"
                                  << "whatever";
    // The password is a valid one, only not for this user, so the row shows that the server checks
    // the pair.
    QTest::newRow("another user's password") << "bjorn"
                                             << "carl-pass";
}

void RealServerTest::wrongPassword()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    CPop3Client pop3("127.0.0.1", m_pop3Port, login.toStdString(), password.toStdString());
    pop3.SetSocketFactory(platform::TcpSocketFactory(10s));
    QVERIFY(!pop3.Connect());
    // All three rows expect the same text: the client does not tell an unknown user from a wrong
    // password.
    QCOMPARE(pop3.GetErrorText(), std::string("Invalid username/password combination"));
    QVERIFY(pop3.Disconnect()); // not logged in: nothing to do
}

void RealServerTest::refusedRecipient_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("error");
    // Postfix refuses the recipient, then DATA with 554, as none is left; the
    // refusal is what the send failed on.
    QTest::newRow("unknown user") << "nobody@" + m_domain << "550:SMTP server error";
    QTest::newRow("outside the server's domains") << "bjorn@elsewhere.example"
                                                  << "554:SMTP server error";
}

void RealServerTest::refusedRecipient()
{
    QFETCH(QString, recipient);
    QFETCH(QString, error);
    CSMTP smtp("127.0.0.1", m_smtpPort);
    smtp.SetSocketFactory(platform::TcpSocketFactory(10s));
    QVERIFY(smtp.Connect());
    CInternetMessage message;
    message.m_sender = "anna@" + m_domain.toStdString();
    message.AddRecipientList(recipient.toStdString());
    message.m_subject = "Vimlo mail";
    message.m_body = "VIMLO: ";
    QVERIFY(!smtp.SendMail(message));
    // For the unknown user the replies are 550 to the recipient and 554 to DATA. Expecting "550:"
    // proves that the first refusal is reported and not overwritten by the later one.
    QCOMPARE(QString::fromStdString(smtp.GetErrorText()), error);
    // A refused recipient does not end the session, so an orderly goodbye must still succeed.
    QVERIFY(smtp.Disconnect());
}

void RealServerTest::everyAddressForm_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("IPv4") << "127.0.0.1";
    QTest::newRow("IPv6") << "::1";
    QTest::newRow("host name") << "localhost";
}

// No socket factory is set here, unlike in most of the tests above, so both clients connect with
// the sockets they create by default.
void RealServerTest::everyAddressForm()
{
    QFETCH(QString, host);
    CSMTP smtp(host.toStdString(), m_smtpPort);
    QVERIFY2(smtp.Connect(), smtp.GetErrorText().c_str());
    QVERIFY(smtp.Disconnect());
    CPop3Client pop3(host.toStdString(), m_pop3Port, "bjorn", Password("bjorn"));
    QVERIFY2(pop3.Connect(), pop3.GetErrorText().c_str());
    QCOMPARE(pop3.GetMessageCount(), 0);
    QVERIFY(pop3.Disconnect());
}

void RealServerTest::toolSendAndFetch()
{
    const QString bjorn = "bjorn@" + m_domain;
    QProcess send;
    // QProcess passes the arguments without a shell, so the quotes and the trailing space in the
    // body reach the tool as written.
    send.start(VIMLO_MAIL_TOOL,
               {"send", "--server", "127.0.0.1", "--port", QString::number(m_smtpPort), "--from",
                "anna@" + m_domain, "--to", bjorn, "--body", QString::fromUtf8("VIMLO: sol æøå € \"q\" ")});
    // Thirty seconds, in milliseconds. The call also returns false if the tool could not be
    // started.
    QVERIFY(send.waitForFinished(30000));
    QVERIFY2(send.exitCode() == 0, send.readAllStandardError().constData());
    QCOMPARE(WaitForMessages("bjorn", 1).size(), 1);

    QTemporaryFile passwordFile;
    // The file gets its name only when it is opened, so this must come before fileName() is used.
    QVERIFY(passwordFile.open());
    passwordFile.write(Password("bjorn").c_str());
    passwordFile.write("\n");
    // Closing writes the buffered password to disk for the tool to read. The file itself stays
    // until passwordFile is destroyed at the end of the function.
    passwordFile.close();

    // By name: Dovecot's POP3 port offers STLS, and its certificate names
    // localhost, not the address ::1.
    const QStringList fetchArgs = {"fetch",
                                   "--server",
                                   "localhost",
                                   "--port",
                                   QString::number(m_pop3Port),
                                   "--login",
                                   "bjorn",
                                   "--password-file",
                                   passwordFile.fileName()};
    // The tool prints one JSON object on a line of its own. Quotes in the body come out as \" and
    // line ends as \r\n escapes, while æøå and € appear as plain UTF-8. The two-argument arg()
    // fills %1 and %2 in one pass.
    const QByteArray expected =
        QString::fromUtf8(
            "{\"sender\":\"anna@%1\",\"recipients\":[{\"address\":\"%2\",\"name\":\"\"}],"
            "\"subject\":\"Vimlo mail\",\"body\":\"VIMLO: sol æøå € \\\"q\\\" \\r\\n\\r\\n\"}\n")
            .arg(m_domain, bjorn)
            .toUtf8();
    // --keep leaves the message, the plain fetch takes it.
    for (const bool keep : {true, false})
    {
        QProcess fetch;
        // The order matters: the --keep run goes first because the plain fetch empties the
        // mailbox.
        fetch.start(VIMLO_MAIL_TOOL, keep ? fetchArgs + QStringList{"--keep"} : fetchArgs);
        QVERIFY(fetch.waitForFinished(30000));
        QVERIFY2(fetch.exitCode() == 0, fetch.readAllStandardError().constData());
        QCOMPARE(fetch.readAllStandardOutput(), expected);
        // Even after --keep this waits for zero files, so a message that was wrongly deleted has
        // time to disappear before the count of 1 is checked.
        QCOMPARE(WaitForMessages("bjorn", 0).size(), keep ? 1 : 0);
    }
}

// Runs the tool with bad input and checks its exit code, its error output and that nothing goes to
// standard output.
void RealServerTest::toolFailures()
{
    QTemporaryFile passwordFile;
    QVERIFY(passwordFile.open());
    passwordFile.write("wrong\n");
    passwordFile.close();

    struct Case
    {
        QStringList arguments;
        int exitCode;
        // With exit code 1 and a trailing newline this is the whole error output; otherwise it is
        // a part that must occur in it.
        QByteArray error;
    };
    // Exit code 1 stands for a failure while talking to a server or preparing the mail, 2 for a
    // command line the tool cannot use. The address with "\nDATA" would put a second command on
    // the SMTP line if it were sent, so the tool must refuse it. The temporary directory exists
    // but cannot be read as a password file. The last text stops after the port, because the
    // resolver's wording differs between systems.
    const QList<Case> cases = {
        {{"fetch", "--server", "127.0.0.1", "--port", QString::number(m_pop3Port), "--login", "bjorn",
          "--password-file", passwordFile.fileName()},
         1,
         "Invalid username/password combination\n"},
        {{"send", "--server", "127.0.0.1", "--port", QString::number(m_smtpPort), "--from",
          "anna@" + m_domain, "--to", "nobody@" + m_domain, "--body", "x"},
         1,
         "550:SMTP server error\n"},
        {{"send", "--server", "127.0.0.1", "--port", QString::number(m_smtpPort), "--from",
          "anna@" + m_domain, "--to", "bjorn@" + m_domain + "\nDATA", "--body", "x"},
         1,
         "Line break in e-mail address\n"},
        {{"fetch", "--server", "127.0.0.1", "--port", QString::number(m_pop3Port), "--login", "bjorn",
          "--password", "bjorn-pass"},
         2,
         "fetch needs --login and --password-file"},
        {{"fetch", "--server", "127.0.0.1", "--port", QString::number(m_pop3Port), "--login", "bjorn",
          "--password-file", QDir::tempPath()},
         2,
         "cannot read the password file"},
        {{"fetsh", "--login", "bjorn"}, 2, "unknown command fetsh"},
        // Port 1 on the loopback address: nothing listens there.
        {{"fetch", "--server", "127.0.0.1", "--port", "1", "--login", "bjorn", "--password-file",
          passwordFile.fileName()},
         1,
         "Unable to connect to server: 127.0.0.1 port 1: Connection refused\n"},
        {{"send", "--server", "no-such-host.invalid", "--port", "25", "--from", "anna@" + m_domain, "--to",
          "bjorn@" + m_domain, "--body", "x"},
         1,
         "Unable to connect to server: no-such-host.invalid port 25: "},
    };
    for (const Case& c : cases)
    {
        QProcess tool;
        tool.start(VIMLO_MAIL_TOOL, c.arguments);
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), c.exitCode);
        const QByteArray error = tool.readAllStandardError();
        // An exact match also proves that no usage text or second message follows the error.
        if (c.exitCode == 1 && c.error.endsWith('\n'))
            QCOMPARE(error, c.error);
        else
            QVERIFY2(error.contains(c.error), error.constData());
        // A wrong command line has to show how the tool is used; a server failure does not, as the
        // exact matches above make sure.
        if (c.exitCode == 2)
            QVERIFY(error.contains("usage:"));
        // Someone reading the JSON from standard output must not receive half a result from a
        // failed run.
        QVERIFY(tool.readAllStandardOutput().isEmpty());
    }
}

// Creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(RealServerTest)
#include "RealServerTest.moc"
