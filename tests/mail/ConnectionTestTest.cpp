// The adult's connection test against the real Postfix and Dovecot and
// against scripted peers: what works is told as working, a wrong password as
// a refused login for POP3, IMAP and SMTP alike, a port nobody listens on at
// once, a server that says nothing within the time limit; nothing is fetched
// or sent, the message waiting stays on the server, and the password reaches
// neither the text nor the mail log.

#include "MailErrorKinds.h"

#include "common/MailServerInfo.h"
#include "common/NetErrorColumn.h"
#include "common/TricklePeer.h"
#include "mail/ConnectionTest.h"
#include "mail/ConnectionTestText.h"
#include "mail/ScriptedServer.h"
#include "mail/WorkerThread.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::NetError;

namespace
{

struct TestRun
{
    ConnectionTestResult result;
    std::string text;
    qint64 elapsedMs = 0;
};

TestRun RunTest(const ConnectionTestJob& job)
{
    auto channel = std::make_shared<CConnectionTestChannel>([](int) {});
    QElapsedTimer timer;
    timer.start();
    ConnectionTestProc(job, channel);
    TestRun run;
    run.elapsedMs = timer.elapsed();
    run.result = channel->TakeResult().value_or(ConnectionTestResult());
    run.text = ConnectionTestText(job, run.result, {});
    return run;
}

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.c_str());
}

const QString kLoginRefused = QStringLiteral("Serveren avviste brukernavnet eller passordet.");
const QString kCheckTheInternet = QStringLiteral("Sjekk om du er koblet opp til Internett");

} // namespace

class ConnectionTestTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { RunMailServerScript({"reset"}); }
    void realServers_data();
    void realServers();
    void refusedPortIsToldAtOnce();
    void silentServersAreToldWithinTheTimeLimit();
    void tricklingServersEndAtTheTestsLimit();
    void stoppingEndsTheTestAtOnce();
    void serversNotGivenAreSaidSo();

  private:
    void Deliver(const QString& mailbox);
    int Waiting(const QString& mailbox) const;

    MailServerInfo m_info;
    int m_nSerial = 0;
};

void ConnectionTestTest::initTestCase()
{
    QString missing;
    const std::optional<MailServerInfo> info = ReadyMailServers(
        {"POP3_PORT", "POP3S_PORT", "IMAP_PORT", "IMAPS_PORT", "SUBMISSION_PORT", "SMTPS_PORT", "SMTP_PORT"},
        missing);
    QVERIFY2(info, qPrintable(missing));
    m_info = *info;
    QVERIFY(RunMailServerScript({"reset"}));
}

// A message waiting in `mailbox`'s Maildir, as the server delivers one.
void ConnectionTestTest::Deliver(const QString& mailbox)
{
    const QString maildir = m_info.Value("MAILDIR_BASE") + "/" + mailbox;
    struct stat owner
    {
    };
    QVERIFY(::stat(QFile::encodeName(maildir).constData(), &owner) == 0);
    const QString name =
        QStringLiteral("%1.conntest%2.%3").arg(1700000000 + m_nSerial).arg(getpid()).arg(m_nSerial);
    ++m_nSerial;
    const QString temporary = maildir + "/tmp/" + name;
    QFile file(temporary);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("From: bjorn@vimlo.test\nTo: <" + mailbox.toLatin1() +
               "@vimlo.test>\nSubject: Vimlo mail\n\nVIMLO: hei \n");
    file.close();
    QVERIFY(::chown(QFile::encodeName(temporary).constData(), owner.st_uid, owner.st_gid) == 0);
    QVERIFY(QFile::rename(temporary, maildir + "/new/" + name));
}

int ConnectionTestTest::Waiting(const QString& mailbox) const
{
    const QString maildir = m_info.Value("MAILDIR_BASE") + "/" + mailbox;
    return static_cast<int>(QDir(maildir + "/new").entryList(QDir::Files).size() +
                            QDir(maildir + "/cur").entryList(QDir::Files).size());
}

// Each row: the receiving and the sending server text (%1 and %2 the ports of
// those keys in the servers' info), the password; the kinds each check
// ends with, the text's two lines.
void ConnectionTestTest::realServers_data()
{
    QTest::addColumn<QString>("receiving");
    QTest::addColumn<QString>("receivingPort");
    QTest::addColumn<QString>("sending");
    QTest::addColumn<QString>("sendingPort");
    QTest::addColumn<QString>("password");
    QTest::addColumn<MailErrorKind>("receivingKind");
    QTest::addColumn<MailErrorKind>("sendingKind");
    QTest::addColumn<QString>("receivingLine");
    QTest::addColumn<QString>("sendingLine");

    const QString works = QStringLiteral("virker, innlogget over TLS.");
    QTest::newRow("POP3 with STLS and submission with STARTTLS, all good")
        << "pop3://localhost:%1"
        << "POP3_PORT"
        << "smtp+starttls://localhost:%2"
        << "SUBMISSION_PORT"
        << "anna-pass" << MailErrorKind::None << MailErrorKind::None << "Mottak (POP3): " + works
        << "Sending (SMTP): " + works;
    QTest::newRow("IMAP with STARTTLS and SMTP over TLS, all good")
        << "imap+starttls://localhost:%1"
        << "IMAP_PORT"
        << "smtps://localhost:%2"
        << "SMTPS_PORT"
        << "anna-pass" << MailErrorKind::None << MailErrorKind::None << "Mottak (IMAP): " + works
        << "Sending (SMTP): " + works;
    QTest::newRow("POP3 over TLS, all good; SMTP without TLS keeps the password back")
        << "pop3s://localhost:%1"
        << "POP3S_PORT"
        << "smtp://127.0.0.1:%2"
        << "SMTP_PORT"
        << "anna-pass" << MailErrorKind::None << MailErrorKind::None << "Mottak (POP3): " + works
        << QString::fromUtf8("Sending (SMTP): svarer, men tilbyr ikke TLS, så passordet ble ikke sendt og "
                             "innloggingen er ikke prøvd.");
    const QString refused = "virker ikke. " + kLoginRefused +
                            " Sjekk at de er skrevet riktig. Mange tilbydere krever et eget app-passord i "
                            "stedet for det vanlige passordet, og at POP eller IMAP er sl\u00e5tt p\u00e5 i "
                            "innstillingene hos tilbyderen. (Invalid username/password combination)";
    // The advice is not said twice.
    const QString sameCause = "virker ikke, av samme grunn. (Invalid username/password combination)";
    QTest::newRow("POP3 and submission, wrong password")
        << "pop3://localhost:%1"
        << "POP3_PORT"
        << "smtp+starttls://localhost:%2"
        << "SUBMISSION_PORT"
        << "not-the-password" << MailErrorKind::Login << MailErrorKind::Login << "Mottak (POP3): " + refused
        << "Sending (SMTP): " + sameCause;
    QTest::newRow("IMAP over TLS and SMTP over TLS, wrong password")
        << "imaps://localhost:%1"
        << "IMAPS_PORT"
        << "smtps://localhost:%2"
        << "SMTPS_PORT"
        << "not-the-password" << MailErrorKind::Login << MailErrorKind::Login << "Mottak (IMAP): " + refused
        << "Sending (SMTP): " + sameCause;
}

void ConnectionTestTest::realServers()
{
    QFETCH(QString, receiving);
    QFETCH(QString, receivingPort);
    QFETCH(QString, sending);
    QFETCH(QString, sendingPort);
    QFETCH(QString, password);
    QFETCH(MailErrorKind, receivingKind);
    QFETCH(MailErrorKind, sendingKind);
    QFETCH(QString, receivingLine);
    QFETCH(QString, sendingLine);
    QVERIFY(RunMailServerScript({"reset"}));
    Deliver("anna");
    QTemporaryDir dir;
    const QString log = dir.filePath("mail.log");
    qputenv("VIMLO_MAIL_LOG", QFile::encodeName(log));

    ConnectionTestJob job;
    job.receiving = receiving.arg(m_info.Port(receivingPort)).toStdString();
    job.sending = sending.arg(m_info.Port(sendingPort)).toStdString();
    job.login = "anna";
    job.password = password.toStdString();
    const TestRun run = RunTest(job);
    qunsetenv("VIMLO_MAIL_LOG");

    QCOMPARE(run.result.receiving.error.kind, receivingKind);
    QCOMPARE(run.result.sending.error.kind, sendingKind);
    QCOMPARE(Latin1(run.text), receivingLine + "\n" + sendingLine);
    // Each told as what it is: a refused login is no lost connection.
    QVERIFY(!Latin1(run.text).contains(kCheckTheInternet));

    // Nothing fetched, nothing sent: the conversations end after the login.
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray conversation = file.readAll();
    for (const QByteArray command : {"C: RETR", "C: DELE", "C: TOP", "C: STAT", "C: MAIL", "C: RCPT",
                                     "C: DATA", " SELECT", " FETCH", " EXAMINE"})
        QVERIFY2(!conversation.contains(command), command.constData());
    // A login taken is ended as the protocol asks.
    if (receivingKind == MailErrorKind::None)
        QVERIFY(conversation.contains(receiving.startsWith("imap") ? " LOGOUT" : "C: QUIT"));
    QVERIFY(!conversation.contains(password.toLatin1()));
    QVERIFY(!run.text.empty() && run.text.find(password.toStdString()) == std::string::npos);
    QCOMPARE(Waiting("anna"), 1);
    QVERIFY2(run.elapsedMs < 15000, qPrintable(QString::number(run.elapsedMs)));
}

void ConnectionTestTest::refusedPortIsToldAtOnce()
{
    ConnectionTestJob job;
    const unsigned unused = UnusedPort();
    job.receiving = "pop3://127.0.0.1:" + std::to_string(unused);
    job.sending = "smtp://127.0.0.1:" + std::to_string(unused);
    job.login = "anna";
    job.password = "anna-pass";
    const TestRun run = RunTest(job);
    qInfo("a refused port told after %lld ms", static_cast<long long>(run.elapsedMs));
    for (const ServerCheck& check : {run.result.receiving, run.result.sending})
    {
        QCOMPARE(check.error.kind, MailErrorKind::Connect);
        QCOMPARE(check.error.cause, NetError::Refused);
    }
    const QString port = QString::number(unused);
    QCOMPARE(Latin1(run.text),
             QString::fromUtf8("Mottak (POP3): virker ikke. Serveren 127.0.0.1 tar ikke imot tilkoblinger på "
                               "port %1. Sjekk at porten er skrevet riktig. Er den riktig, kan serveren være "
                               "nede en stund: prøv igjen senere. (Unable to connect to server)\n"
                               "Sending (SMTP): virker ikke, av samme grunn. (Unable to connect to server)")
                 .arg(port));
    // A safety net only: the figure is printed above.
    QVERIFY2(run.elapsedMs < 1000, qPrintable(QString::number(run.elapsedMs)));
}

// Servers that take the connection and say nothing: with the test's own time
// limits, not small ones made for the test.
void ConnectionTestTest::silentServersAreToldWithinTheTimeLimit()
{
    ScriptedServer receiving({"W:"});
    ScriptedServer sending({"W:"});
    ConnectionTestJob job;
    job.receiving = "pop3://127.0.0.1:" + std::to_string(receiving.Port());
    job.sending = "smtp://127.0.0.1:" + std::to_string(sending.Port());
    job.login = "anna";
    job.password = "anna-pass";
    const TestRun run = RunTest(job);
    qInfo("silent servers told after %lld ms", static_cast<long long>(run.elapsedMs));
    QCOMPARE(receiving.Finish(), QStringList());
    QCOMPARE(sending.Finish(), QStringList());
    for (const ServerCheck& check : {run.result.receiving, run.result.sending})
    {
        QCOMPARE(check.error.kind, MailErrorKind::NoGreeting);
        QCOMPARE(check.error.cause, NetError::SilentPeer);
    }
    const QString text = Latin1(run.text);
    QVERIFY2(text.contains(QString::fromUtf8("Mottak (POP3): virker ikke. Serveren 127.0.0.1 tok imot "
                                             "tilkoblingen på port %1, men svarte ikke")
                               .arg(receiving.Port())),
             qPrintable(text));
    QVERIFY2(text.contains(QString::fromUtf8("Sending (SMTP): virker ikke. Serveren 127.0.0.1 tok imot "
                                             "tilkoblingen på port %1, men svarte ikke")
                               .arg(sending.Port())),
             qPrintable(text));
    QVERIFY2(run.elapsedMs < 15000, qPrintable(QString::number(run.elapsedMs)));
}

// Servers that keep every step alive with a byte now and then: the test's
// own limit ends both, and they are told as not answering in time, not as
// stopped.
void ConnectionTestTest::tricklingServersEndAtTheTestsLimit()
{
    TricklePeer receiving({}, "+OK tricking along\r\n", 200ms);
    TricklePeer sending({}, "220 tricking along\r\n", 200ms);
    ConnectionTestJob job;
    job.receiving = "pop3://127.0.0.1:" + std::to_string(receiving.Port());
    job.sending = "smtp://127.0.0.1:" + std::to_string(sending.Port());
    job.login = "anna";
    job.password = "anna-pass";
    job.timeLimit = 1500ms;
    const TestRun run = RunTest(job);
    for (const ServerCheck& check : {run.result.receiving, run.result.sending})
    {
        QCOMPARE(check.error.kind, MailErrorKind::NoGreeting);
        QCOMPARE(check.error.cause, NetError::SilentPeer);
    }
    QVERIFY2(run.elapsedMs >= 1400 && run.elapsedMs < 4000, qPrintable(QString::number(run.elapsedMs)));
    QVERIFY(Latin1(run.text).contains("men svarte ikke"));
}

void ConnectionTestTest::stoppingEndsTheTestAtOnce()
{
    ScriptedServer receiving({"W:"});
    ScriptedServer sending({"W:"});
    ConnectionTestJob job;
    job.receiving = "pop3://127.0.0.1:" + std::to_string(receiving.Port());
    job.sending = "smtp://127.0.0.1:" + std::to_string(sending.Port());
    std::atomic<int> posted{0};
    CWorkerThread<CConnectionTestChannel> thread;
    thread.Start(ConnectionTestProc, job, std::make_shared<CConnectionTestChannel>([&](int) { ++posted; }));
    QTest::qWait(300);
    QElapsedTimer timer;
    timer.start();
    thread.Stop();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(posted.load(), 0);
    QCOMPARE(receiving.Finish(), QStringList());
    QCOMPARE(sending.Finish(), QStringList());
}

void ConnectionTestTest::serversNotGivenAreSaidSo()
{
    ConnectionTestJob job;
    job.sending = "smtps://";
    const TestRun run = RunTest(job);
    QVERIFY(!run.result.receiving.tried && !run.result.sending.tried);
    QCOMPARE(Latin1(run.text), QString::fromUtf8("Mottak (POP3): ingen server er oppgitt.\n"
                                                 "Sending (SMTP): Ugyldig tjeneradresse: «smtps://». "
                                                 "Tjenerens navn er ikke gyldig."));
    QVERIFY(run.elapsedMs < 1000);
}

QTEST_MAIN(ConnectionTestTest)
#include "ConnectionTestTest.moc"
