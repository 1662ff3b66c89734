// The clients and vimlo-mail over TLS against the real Postfix and Dovecot of
// tests/mailserver/mailserver.sh: STARTTLS with AUTH on the submission port,
// TLS from the first byte for SMTP and POP3, STLS, refused logins, and
// certificates that must be refused before any login. The servers' throw-away
// authority is trusted through SSL_CERT_FILE. Fails, does not skip, when the
// servers cannot be reached.

#include "mail/Pop3Client.h"
#include "mail/Smtp.h"
#include "platform/net/TcpSocket.h"

#include "common/MailServerInfo.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace
{

// A TCP socket that reaches the test servers' submission and POP3S ports when
// asked for the standard 587 and 995, so texts written as a provider's are
// tried against them whatever ports they run on.
class StandardPortSocket : public platform::StreamSocket
{
  public:
    // Takes the ports the test servers really use, to stand in for the two standard ones.
    StandardPortSocket(unsigned submissionPort, unsigned pop3sPort)
        : m_submissionPort(submissionPort), m_pop3sPort(pop3sPort)
    {
    }
    // Only the port is translated: 587 becomes the submission port, 995 the POP3S port, and
    // another one, such as an explicit %T port, passes through. The host stays as given, so the
    // certificate is still checked against the name in the server text.
    bool Connect(const std::string& host, unsigned port) override
    {
        return m_inner.Connect(host, port == 587 ? m_submissionPort : port == 995 ? m_pop3sPort : port);
    }
    bool SendAll(std::string_view data) override { return m_inner.SendAll(data); }
    long Receive(char* buffer, std::size_t capacity) override { return m_inner.Receive(buffer, capacity); }
    void Close() override { m_inner.Close(); }
    // TLS has to start on the inner socket, as that one holds the connection; the encrypted
    // traffic then runs through the same SendAll and Receive.
    bool StartTls(const std::string& host) override { return m_inner.StartTls(host); }
    platform::NetError LastFailure() const override { return m_inner.LastFailure(); }

  private:
    platform::TcpSocket m_inner{10s};
    unsigned m_submissionPort;
    unsigned m_pop3sPort;
};

} // namespace

// The tests give both clients a shared log file and read it afterwards, since the order of "# TLS
// started" and the login commands shows what went over the line before encryption. Server texts
// contain placeholders that Text() fills with the ports read in initTestCase, so no row can be
// used before that has run.
class RealServerTlsTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    // No message left behind for whoever uses the servers next.
    void cleanupTestCase() { RunMailServerScript({"reset"}); }
    void sendAndFetch_data();
    void sendAndFetch();
    void wrongSmtpPassword_data();
    void wrongSmtpPassword();
    void submissionWithoutLoginRefused();
    void certificateRefusedBeforeAnyLogin_data();
    void certificateRefusedBeforeAnyLogin();
    void toolOverTls();

  private:
    // The files of a mailbox, waiting for `count` of them.
    QStringList WaitForMessages(const QString& user, int count)
    {
        // A missing key would give an empty base and a wrong path without an error; initTestCase
        // has ruled that out.
        return WaitForMaildirFiles(m_info["MAILDIR_BASE"] + "/" + user, count);
    }
    // %S %P %B %T %U are the SMTP, POP3, submission, SMTPS and untrusted
    // ports, %Q the POP3S port.
    std::string Text(QString form) const;
    QStringList LogRows() const;
    platform::SocketFactory Sockets() const;

    // Everything the server script reported, by key, kept whole because Text() looks up six
    // different ports.
    QMap<QString, QString> m_info;
    QString m_domain;
    // Deleted with its contents when the test object goes; m_logPath points into it.
    QTemporaryDir m_logDir;
    QString m_logPath;
};

// `form` is taken by value because replace() edits it in place.
std::string RealServerTlsTest::Text(QString form) const
{
    form.replace("%S", m_info["SMTP_PORT"])
        .replace("%P", m_info["POP3_PORT"])
        .replace("%B", m_info["SUBMISSION_PORT"])
        .replace("%T", m_info["SMTPS_PORT"])
        .replace("%U", m_info["UNTRUSTED_PORT"])
        .replace("%Q", m_info["POP3S_PORT"]);
    return form.toStdString();
}

QStringList RealServerTlsTest::LogRows() const
{
    QFile file(m_logPath);
    // No file means that nothing was logged, as after init(). Callers that take the last row
    // therefore check for an empty list first.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character, so unusual bytes in the log cannot spoil the
    // conversion.
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Returns a factory for sockets that understand the standard ports.
platform::SocketFactory RealServerTlsTest::Sockets() const
{
    // The ports are read now and captured by value, so the factory does not depend on this object
    // later.
    const unsigned submission = m_info["SUBMISSION_PORT"].toUInt(), pop3s = m_info["POP3S_PORT"].toUInt();
    return [submission, pop3s] { return std::make_unique<StandardPortSocket>(submission, pop3s); };
}

void RealServerTlsTest::initTestCase()
{
    QString missing;
    // Asks for the ports of the TLS services, so that a server set without them fails here with a
    // clear message.
    const std::optional<MailServerInfo> info =
        ReadyMailServers({"SUBMISSION_PORT", "SMTPS_PORT", "POP3S_PORT", "UNTRUSTED_PORT"}, missing);
    QVERIFY2(info, qPrintable(missing));
    m_info = info->values;
    m_domain = m_info["DOMAIN"];
    // Names the key that is empty. Without this an unset port would only show up later as an odd
    // connection error.
    for (const char* key : {"SMTP_PORT", "POP3_PORT", "SUBMISSION_PORT", "SMTPS_PORT", "POP3S_PORT",
                            "UNTRUSTED_PORT", "CA_FILE", "MAILDIR_BASE"})
        QVERIFY2(!m_info.value(key).isEmpty(), key);
    m_logPath = m_logDir.filePath("mail.log");
}

void RealServerTlsTest::init()
{
    QVERIFY(RunMailServerScript({"reset"}));
    // Both clients add to one log, so a leftover file would mix rows of an earlier test into the
    // counts. The result is ignored because the file may not exist yet.
    QFile::remove(m_logPath);
}

void RealServerTlsTest::sendAndFetch_data()
{
    QTest::addColumn<QString>("smtpServer");
    QTest::addColumn<QString>("pop3Server");
    // How Postfix's Received line says the mail came: ESMTPSA is TLS with a login.
    QTest::addColumn<QString>("receivedWith");
    // The sum over both clients: 2 means that SMTP and POP3 each started TLS, 1 that only POP3
    // did.
    QTest::addColumn<int>("tlsStarts");

    // Neither text has a placeholder. The ports 587 and 995 they lead to are translated by
    // StandardPortSocket.
    QTest::newRow("provider forms: host:587 and pop3s://host") << "localhost:587"
                                                               << "pop3s://localhost"
                                                               << "ESMTPSA" << 2;
    QTest::newRow("submission with STARTTLS, POP3S") << "smtp+starttls://127.0.0.1:%B"
                                                     << "pop3s://127.0.0.1:%Q"
                                                     << "ESMTPSA" << 2;
    // Covers the opposite pairing: TLS from the first byte for SMTP and an upgrade by command for
    // POP3.
    QTest::newRow("SMTPS and STLS by host name") << "smtps://localhost:%T"
                                                 << "pop3+stls://localhost:%P"
                                                 << "ESMTPSA" << 2;
    // Plain forms: EHLO, and TLS where the server offers it (Dovecot's POP3
    // port offers STLS, Postfix's port 25 no STARTTLS, its submission port
    // STARTTLS and, after it, AUTH).
    QTest::newRow("plain schemes") << "smtp://127.0.0.1:%S"
                                   << "pop3://127.0.0.1:%P"
                                   << "ESMTP" << 1;
    QTest::newRow("plain host:port") << "[::1]:%S"
                                     << "localhost:%P"
                                     << "ESMTP" << 1;
    // The text does not ask for TLS, yet 2 is expected: the client upgrades by itself when the
    // server offers STARTTLS, and it logs in once AUTH appears.
    QTest::newRow("plain host:port of the submission port") << "127.0.0.1:%B"
                                                            << "127.0.0.1:%P"
                                                            << "ESMTPSA" << 2;
}

void RealServerTlsTest::sendAndFetch()
{
    QFETCH(QString, smtpServer);
    QFETCH(QString, pop3Server);
    QFETCH(QString, receivedWith);
    QFETCH(int, tlsStarts);

    // These bytes are not valid UTF-8, so the check on fetched.m_body also shows that TLS and both
    // clients leave 8-bit text alone.
    const std::string body = "VIMLO: sol \x80 \xe6\xf8\xe5 hus ";
    {
        // The account is given in every row, including those where the server offers no AUTH;
        // there the mail must go through without a login.
        CSMTP smtp(Text(smtpServer), "anna", "anna-pass");
        smtp.SetSocketFactory(Sockets());
        smtp.SetMailLog(m_logPath.toStdString());
        CInternetMessage message;
        message.m_sender = "anna@" + m_domain.toStdString();
        message.AddRecipientList("bjorn@" + m_domain.toStdString());
        message.m_subject = "Vimlo mail";
        message.m_body = body;
        // Each step is checked separately so that a failure prints the error of that step.
        QVERIFY2(smtp.Connect(), smtp.GetErrorText().c_str());
        QVERIFY2(smtp.SendMail(message), smtp.GetErrorText().c_str());
        QVERIFY2(smtp.Disconnect(), smtp.GetErrorText().c_str());
    }
    const QStringList files = WaitForMessages("bjorn", 1);
    QCOMPARE(files.size(), 1);
    QFile file(files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // The " id " after the word matters: without it "ESMTP" would also be found inside "ESMTPSA"
    // and the plain rows would prove nothing.
    QVERIFY2(stored.contains(" with " + receivedWith.toLatin1() + " id "), stored.constData());

    CPop3Client pop3(Text(pop3Server), "bjorn", "bjorn-pass");
    pop3.SetSocketFactory(Sockets());
    pop3.SetMailLog(m_logPath.toStdString());
    QVERIFY2(pop3.Connect(), pop3.GetErrorText().c_str());
    QCOMPARE(pop3.GetMessageCount(), 1);
    CInternetMessage fetched;
    QVERIFY2(pop3.RetrieveMessage(1, fetched), pop3.GetErrorText().c_str());
    QCOMPARE(fetched.m_body, body + "\r\n\r\n");
    QCOMPARE(fetched.m_sender, "anna@" + m_domain.toStdString());
    QVERIFY(pop3.DeleteMessage(1));
    QVERIFY(pop3.Disconnect());
    QCOMPARE(WaitForMessages("bjorn", 0).size(), 0);

    const QStringList log = LogRows();
    // Compares whole rows, not parts of rows, so only the exact marker is counted.
    QCOMPARE(log.count("# TLS started"), tlsStarts);
    // The log must show that a login took place but not its secret; the masked forms are checked
    // next.
    QVERIFY(!log.join('\n').contains("anna-pass") && !log.join('\n').contains("bjorn-pass"));
    // Must hold in both directions: a login where the server recorded one, and none in the rows
    // with plain ESMTP.
    QCOMPARE(log.contains("C: AUTH PLAIN ***"), receivedWith == "ESMTPSA");
    // Also makes the comparison below meaningful, as indexOf would give -1 if there were no such
    // row.
    QVERIFY(log.contains("C: PASS ***"));
    // No password before TLS.
    QVERIFY(log.lastIndexOf("# TLS started") < log.indexOf("C: PASS ***"));
}

void RealServerTlsTest::wrongSmtpPassword_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::newRow("submission, wrong password") << "smtp+starttls://localhost:%B"
                                                << "anna"
                                                << "not-the-password";
    // The password belongs to bjorn, so only the combination is wrong.
    QTest::newRow("SMTPS, another user's password") << "smtps://127.0.0.1:%T"
                                                    << "anna"
                                                    << "bjorn-pass";
    QTest::newRow("SMTPS, unknown user") << "smtps://127.0.0.1:%T"
                                         << "nobody"
                                         << "whatever";
}

void RealServerTlsTest::wrongSmtpPassword()
{
    QFETCH(QString, server);
    QFETCH(QString, login);
    QFETCH(QString, password);
    CSMTP smtp(Text(server), login.toStdString(), password.toStdString());
    smtp.SetSocketFactory(platform::TcpSocketFactory(10s));
    smtp.SetMailLog(m_logPath.toStdString());
    QVERIFY(!smtp.Connect());
    QCOMPARE(smtp.GetErrorText(), std::string("Invalid username/password combination"));
    CInternetMessage message;
    message.m_sender = "anna@" + m_domain.toStdString();
    message.AddRecipientList("bjorn@" + m_domain.toStdString());
    // After a refused login the client counts as not connected, so this has to fail locally
    // instead of sending mail without a login.
    QVERIFY(!smtp.SendMail(message));
    QCOMPARE(smtp.GetErrorText(), std::string("Must be connected"));
    // Nothing after the refused login.
    const QStringList log = LogRows();
    // An empty log would make last() below read from an empty list.
    QVERIFY(!log.isEmpty());
    // Among the commands the client sent, the login has to be the last: no MAIL, and no second try
    // with the same password.
    QCOMPARE(log.filter(QRegularExpression("^C: ")).last(), QString("C: AUTH PLAIN ***"));
}

void RealServerTlsTest::submissionWithoutLoginRefused()
{
    // Without a login name the client still encrypts the line, but sends no AUTH.
    CSMTP smtp(Text("smtp+starttls://127.0.0.1:%B"), "", "");
    smtp.SetSocketFactory(platform::TcpSocketFactory(10s));
    // Connecting has to succeed; the server objects only when it sees the recipient.
    QVERIFY2(smtp.Connect(), smtp.GetErrorText().c_str());
    CInternetMessage message;
    message.m_sender = "anna@" + m_domain.toStdString();
    message.AddRecipientList("bjorn@" + m_domain.toStdString());
    message.m_subject = "Vimlo mail";
    message.m_body = "VIMLO: ";
    QVERIFY(!smtp.SendMail(message));
    // Postfix refuses the recipient of a client that has not logged in.
    QCOMPARE(smtp.GetErrorText(), std::string("554:SMTP server error"));
    // The refusal concerns the message, not the session, so QUIT still works.
    QVERIFY(smtp.Disconnect());
}

// Two kinds of bad certificate: one from an unknown issuer, and a trusted one that does not cover
// the address used.
void RealServerTlsTest::certificateRefusedBeforeAnyLogin_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("error");
    QTest::newRow("not signed by the authority") << "smtp"
                                                 << "smtps://127.0.0.1:%U"
                                                 << "Server certificate not trusted";
    // The same server by another name: the issuer is still the reason reported, whichever way the
    // host is written.
    QTest::newRow("not signed, by name") << "smtp"
                                         << "smtps://localhost:%U"
                                         << "Server certificate not trusted";
    // The rows with ::1 reach the same servers as the good rows of sendAndFetch; only the address
    // is different, and the certificate does not list it.
    QTest::newRow("SMTP: address not in the certificate") << "smtp"
                                                          << "smtp+starttls://[::1]:%B"
                                                          << "Server certificate is for another host";
    QTest::newRow("POP3S: address not in the certificate") << "pop3"
                                                           << "pop3s://[::1]:%Q"
                                                           << "Server certificate is for another host";
    // Here the connection starts in the clear, so the client already has an open line when the
    // check fails and must still not use it for a login.
    QTest::newRow("STLS: address not in the certificate") << "pop3"
                                                          << "pop3+stls://[::1]:%P"
                                                          << "Server certificate is for another host";
}

void RealServerTlsTest::certificateRefusedBeforeAnyLogin()
{
    QFETCH(QString, protocol);
    QFETCH(QString, server);
    QFETCH(QString, error);
    // The two clients share no type in this test, so the protocol column picks the branch; both
    // write to the same log for the checks that follow.
    if (protocol == "smtp")
    {
        CSMTP smtp(Text(server), "anna", "anna-pass");
        smtp.SetSocketFactory(platform::TcpSocketFactory(10s));
        smtp.SetMailLog(m_logPath.toStdString());
        QVERIFY(!smtp.Connect());
        QCOMPARE(QString::fromStdString(smtp.GetErrorText()), error);
    }
    else
    {
        CPop3Client pop3(Text(server), "bjorn", "bjorn-pass");
        pop3.SetSocketFactory(platform::TcpSocketFactory(10s));
        pop3.SetMailLog(m_logPath.toStdString());
        QVERIFY(!pop3.Connect());
        QCOMPARE(QString::fromStdString(pop3.GetErrorText()), error);
    }
    // No login and no command after the failed check.
    const QStringList log = LogRows();
    QVERIFY(!log.isEmpty());
    // The failure itself is logged as a "#" row. Since it is the last row, nothing was sent or
    // received after it.
    QCOMPARE(log.last(), "# " + error);
    // Lists what may be sent before TLS is up. With smtps and pop3s the handshake comes first, so
    // the list can be empty and the loop then checks nothing.
    const QStringList sent = log.filter(QRegularExpression("^C: "));
    for (const QString& line : sent)
        QVERIFY2(line.startsWith("C: EHLO ") || line == "C: STARTTLS" || line == "C: STLS", qPrintable(line));
}

// Runs the tool over TLS with good and bad settings, then fetches what the good ones delivered.
void RealServerTlsTest::toolOverTls()
{
    QTemporaryFile annaPassword, bjornPassword;
    QVERIFY(annaPassword.open() && bjornPassword.open());
    annaPassword.write("anna-pass\n");
    bjornPassword.write("bjorn-pass\n");
    // Closed so that the passwords are on disk before the tool reads them; both files stay until
    // the end of the function.
    annaPassword.close();
    bjornPassword.close();

    struct Case
    {
        QStringList arguments;
        // When false, the tool runs without SSL_CERT_FILE and so does not know the servers' own
        // authority.
        bool trustAuthority;
        int exitCode;
        // Compared only in rows with exit code 1; rows with code 2 are checked for the usage text
        // instead.
        QByteArray error;
    };
    const QString bjorn = "bjorn@" + m_domain;
    const QStringList send = {"send", "--from", "anna@" + m_domain, "--to", bjorn, "--body", "VIMLO: sol "};
    const QStringList login = {"--login", "anna", "--password-file", annaPassword.fileName()};
    // The same smtps address appears with and without the authority, so that the trust setting
    // alone decides between success and refusal. The last two rows are wrong before any
    // connection: a port given beside a full server text, and a POP3 scheme for sending. Exactly
    // two rows expect exit code 0, which the mailbox check after the loop relies on.
    const QList<Case> cases = {
        {send + login + QStringList{"--server", QString::fromStdString(Text("smtp+starttls://localhost:%B"))},
         true, 0, ""},
        {send + login + QStringList{"--server", QString::fromStdString(Text("smtps://127.0.0.1:%T"))}, true,
         0, ""},
        {send + login + QStringList{"--server", QString::fromStdString(Text("smtps://127.0.0.1:%T"))}, false,
         1, "Server certificate not trusted\n"},
        {send + login + QStringList{"--server", QString::fromStdString(Text("smtps://127.0.0.1:%U"))}, true,
         1, "Server certificate not trusted\n"},
        {send + QStringList{"--login", "anna", "--password-file", bjornPassword.fileName(), "--server",
                            QString::fromStdString(Text("smtps://127.0.0.1:%T"))},
         true, 1, "Invalid username/password combination\n"},
        {send + login + QStringList{"--server", "smtps://localhost", "--port", "25"}, true, 2, ""},
        {send + login + QStringList{"--server", "pop3s://localhost"}, true, 2, ""},
    };
    for (const Case& c : cases)
    {
        QProcess tool;
        // Starts from a copy of the test's own environment, so the other rows inherit
        // SSL_CERT_FILE from whoever started the test.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!c.trustAuthority)
            environment.remove("SSL_CERT_FILE");
        tool.setProcessEnvironment(environment);
        tool.start(VIMLO_MAIL_TOOL, c.arguments);
        QVERIFY(tool.waitForFinished(30000));
        const QByteArray error = tool.readAllStandardError();
        // Prints the tool's own error when the code is wrong, as the number alone says little.
        QVERIFY2(tool.exitCode() == c.exitCode, error.constData());
        if (c.exitCode == 1)
            QCOMPARE(error, c.error);
        else if (c.exitCode == 2)
            QVERIFY(error.contains("usage:"));
    }
    // One message for each of the two rows that succeeded. A third would mean that a refused run
    // had still delivered its mail.
    QCOMPARE(WaitForMessages("bjorn", 2).size(), 2);

    QProcess fetch;
    // Uses the name and port of the POP3S service and, like the good rows, the trusted authority
    // from the inherited environment.
    fetch.start(VIMLO_MAIL_TOOL, {"fetch", "--server", QString::fromStdString(Text("pop3s://localhost:%Q")),
                                  "--login", "bjorn", "--password-file", bjornPassword.fileName()});
    QVERIFY(fetch.waitForFinished(30000));
    QVERIFY2(fetch.exitCode() == 0, fetch.readAllStandardError().constData());
    // Counts the body as it is written in JSON, with escaped line ends, once per fetched message.
    // The order of the two does not matter, as their texts are equal.
    QCOMPARE(fetch.readAllStandardOutput().count("\"body\":\"VIMLO: sol \\r\\n\\r\\n\""), 2);
    // Without --keep the tool deletes what it fetched, so the mailbox has to end up empty.
    QCOMPARE(WaitForMessages("bjorn", 0).size(), 0);
}

QTEST_GUILESS_MAIN(RealServerTlsTest)
#include "RealServerTlsTest.moc"
