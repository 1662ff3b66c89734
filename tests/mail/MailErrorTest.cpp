// What a mail failure tells the user and the adult, from failures made for
// real: a port nobody listens on, a server that says nothing, TLS asked of a
// plain port, certificates that must be refused, wrong passwords on the real
// servers, a refused recipient, and a connection that breaks once logged in. Each row checks the
// kind and cause the client gives, the Norwegian sentence the user reads and
// the advice the adult gets.

#include "MailErrorKinds.h"
#include "ReceiveRun.h"

#include "common/MailServerInfo.h"
#include "common/NetErrorColumn.h"
#include "common/Pop3Script.h"
#include "mail/ImapClient.h"
#include "mail/MailProviders.h"
#include "mail/Pop3Client.h"
#include "mail/ScriptedServer.h"
#include "mail/Smtp.h"

#include <QtTest>

#include <memory>

using namespace std::chrono_literals;
using platform::NetError;

Q_DECLARE_METATYPE(MailTask)

namespace
{

const QByteArray kNotSent =
    "Beklager, klarte ikke \xe5 sende eposten. Sjekk om du er koblet opp til Internett";
const QByteArray kNotFetched =
    "Beklager, klarte ikke \xe5 hente e-posten. Sjekk om du er koblet opp til Internett";
const QByteArray kNotSecured = "Beklager, klarte ikke \xe5 hente e-posten. Forbindelsen til serveren kunne "
                               "ikke sikres.";
const QByteArray kLoginRefused = "Serveren godtok ikke brukernavnet eller passordet.";

// A POP3 server that takes the login and goes away when asked to count.
// A server from before CAPA, so that the login stays plain.
const QStringList kGoneWhileCounting = Pop3PlainLogin("anna") + QStringList{"C: STAT", "X:"};

// The box as the screens show it: the failure's text, then the advice.
QByteArray Box(MailTask task, const MailError& error, const std::string& server)
{
    const std::string advice = MailSetupAdvice(task, error, server, {});
    return QByteArray::fromStdString(MailFailureText(task, error) + (advice.empty() ? "" : "\n\n" + advice));
}

} // namespace

class MailErrorTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void realFailures_data();
    void realFailures();
    void refusedRecipientIsToldAsSuch();
    void brokenWhileCountingIsToldInNorwegian();
    void deletionFailureSaysTheMailIsTaken();
    void noErrorYet();

  private:
    MailServerInfo m_info;
};

void MailErrorTest::initTestCase()
{
    QString missing;
    const std::optional<MailServerInfo> info = ReadyMailServers(
        {"POP3_PORT", "POP3S_PORT", "IMAP_PORT", "IMAPS_PORT", "SUBMISSION_PORT", "UNTRUSTED_PORT"}, missing);
    QVERIFY2(info, qPrintable(missing));
    m_info = *info;
}

// Each row: the client and its server text (%1 the port), where the port
// comes from ("unused", "full", "silent", "gone while counting", or a key of the
// servers' info), the password, what the user was doing; then the client's
// kind and cause, the box's first part, parts the advice holds (%1 the port)
// and words the whole box must not hold.
void MailErrorTest::realFailures_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<MailTask>("task");
    QTest::addColumn<MailErrorKind>("kind");
    QTest::addColumn<NetError>("cause");
    QTest::addColumn<QByteArray>("opening");
    QTest::addColumn<QStringList>("advice");
    QTest::addColumn<QStringList>("never");

    QTest::newRow("POP3: nobody listens on the port")
        << "pop3"
        << "pop3://127.0.0.1:%1"
        << "unused"
        << "anna-pass" << MailTask::Fetch << MailErrorKind::Connect << NetError::Refused
        << kNotFetched + "\n\n(Unable to connect to server)"
        << QStringList{"127.0.0.1 tar ikke imot tilkoblinger p\u00e5 port %1"} << QStringList{"Fant ikke"};
    QTest::newRow("SMTP: nobody listens on the port")
        << "smtp"
        << "smtp://127.0.0.1:%1"
        << "unused"
        << "anna-pass" << MailTask::Send << MailErrorKind::Connect << NetError::Refused
        << kNotSent + "\n\n(Unable to connect to server)"
        << QStringList{"tar ikke imot tilkoblinger p\u00e5 port %1"} << QStringList{"Fant ikke"};
    // A listener whose queue is full never answers the connection.
    QTest::newRow("POP3: no answer to connecting")
        << "pop3"
        << "pop3://127.0.0.1:%1"
        << "full"
        << "anna-pass" << MailTask::Fetch << MailErrorKind::Connect << NetError::TimedOut
        << kNotFetched + "\n\n(Unable to connect to server)"
        << QStringList{"Fant ikke serveren 127.0.0.1 p\u00e5 port %1, eller den svarer ikke", "Internett"}
        << QStringList{"tar ikke imot"};
    QTest::newRow("POP3: the server says nothing")
        << "pop3"
        << "pop3://127.0.0.1:%1"
        << "silent"
        << "anna-pass" << MailTask::Fetch << MailErrorKind::NoGreeting << NetError::SilentPeer
        << kNotFetched + "\n\n(Socket Error)"
        << QStringList{"tok imot tilkoblingen p\u00e5 port %1, men svarte ikke", "pop3s://127.0.0.1:%1"}
        << QStringList();
    QTest::newRow("IMAP: TLS asked of the plain port")
        << "imap"
        << "imaps://localhost:%1"
        << "IMAP_PORT"
        << "anna-pass" << MailTask::Fetch << MailErrorKind::Tls << NetError::TlsHandshake
        << kNotSecured + "\n\n(TLS handshake failed)"
        << QStringList{"svarte ikke med TLS p\u00e5 port %1", "imap+starttls://localhost:%1"}
        << QStringList{"Internett"};
    QTest::newRow("SMTP: a certificate nobody vouches for")
        << "smtp"
        << "smtps://localhost:%1"
        << "UNTRUSTED_PORT"
        << "anna-pass" << MailTask::Send << MailErrorKind::Tls << NetError::CertificateUntrusted
        << QByteArray("Beklager, klarte ikke \xe5 sende eposten. Forbindelsen til serveren kunne ikke sikres."
                      "\n\n(Server certificate not trusted)")
        << QStringList{"sertifikat", "ikke utstedt av noen maskinen stoler p\u00e5"}
        << QStringList{"Internett"};
    QTest::newRow("POP3S: a certificate for another host")
        << "pop3"
        << "pop3s://[::1]:%1"
        << "POP3S_PORT"
        << "bjorn-pass" << MailTask::Fetch << MailErrorKind::Tls << NetError::CertificateOtherHost
        << kNotSecured + "\n\n(Server certificate is for another host)"
        << QStringList{"sertifikat", "et annet servernavn enn ::1"} << QStringList{"Internett"};
    // A changed password is a refused login, never a lost connection.
    QTest::newRow("POP3S: wrong password")
        << "pop3"
        << "pop3s://localhost:%1"
        << "POP3S_PORT"
        << "changed" << MailTask::Fetch << MailErrorKind::Login << NetError::None
        << "Beklager, klarte ikke \xe5 hente e-posten. " + kLoginRefused +
               "\n\n(Invalid username/password combination)"
        << QStringList{QString::fromLatin1(kLoginAdviceGeneral)} << QStringList{"Internett", "forbindelsen"};
    QTest::newRow("IMAPS: wrong password")
        << "imap"
        << "imaps://localhost:%1"
        << "IMAPS_PORT"
        << "changed" << MailTask::Fetch << MailErrorKind::Login << NetError::None
        << "Beklager, klarte ikke \xe5 hente e-posten. " + kLoginRefused
        << QStringList{QString::fromLatin1(kLoginAdviceGeneral)} << QStringList{"Internett", "forbindelsen"};
    QTest::newRow("SMTP with STARTTLS: wrong password")
        << "smtp"
        << "smtp+starttls://localhost:%1"
        << "SUBMISSION_PORT"
        << "changed" << MailTask::Send << MailErrorKind::Login << NetError::None
        << "Beklager, klarte ikke \xe5 sende eposten. " + kLoginRefused
        << QStringList{QString::fromLatin1(kLoginAdviceGeneral)} << QStringList{"Internett", "forbindelsen"};
    QTest::newRow("POP3: the server goes away while counting")
        << "pop3"
        << "pop3://127.0.0.1:%1"
        << "gone while counting"
        << "anna-pass" << MailTask::Count << MailErrorKind::Socket << NetError::Closed
        << kNotFetched + "\n\n(Socket Error)"
        << QStringList{"Serveren br\u00f8t forbindelsen mens e-posten ble talt opp", "pr\u00f8v igjen"}
        << QStringList();
}

void MailErrorTest::realFailures()
{
    QFETCH(QString, client);
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(MailTask, task);
    QFETCH(MailErrorKind, kind);
    QFETCH(NetError, cause);
    QFETCH(QByteArray, opening);
    QFETCH(QStringList, advice);
    QFETCH(QStringList, never);

    std::unique_ptr<ScriptedServer> peer;
    std::unique_ptr<FullListener> full;
    unsigned number = 0;
    if (port == "unused")
        number = UnusedPort();
    else if (port == "full")
    {
        full = std::make_unique<FullListener>();
        number = full->Port();
    }
    else if (port == "silent" || port == "gone while counting")
    {
        peer = std::make_unique<ScriptedServer>(port == "silent" ? QStringList{"W:"} : kGoneWhileCounting);
        number = peer->Port();
    }
    else
        number = m_info.Port(port);
    QVERIFY(number > 0);
    const std::string text = server.arg(number).toStdString();
    const std::string login = client == "smtp" ? "anna" : password == "bjorn-pass" ? "bjorn" : "anna";
    // Short enough for the silent peer, long enough for Dovecot's delay
    // after a wrong password.
    const auto sockets = platform::TcpSocketFactory(port == "silent" || port == "full" ? 1s : 10s);

    MailError error;
    if (client == "smtp")
    {
        CSMTP smtp(text, login, password.toStdString());
        smtp.SetSocketFactory(sockets);
        QVERIFY(!smtp.Connect());
        error = smtp.GetError();
    }
    else if (client == "imap")
    {
        CImapClient imap(text, login, password.toStdString());
        imap.SetSocketFactory(sockets);
        QVERIFY(!imap.Connect());
        error = imap.GetError();
    }
    else
    {
        CPop3Client pop3(text, login, password.toStdString());
        pop3.SetSocketFactory(sockets);
        if (task == MailTask::Count)
        {
            QVERIFY(pop3.Connect());
            QCOMPARE(pop3.GetMessageCount(), -1);
        }
        else
            QVERIFY(!pop3.Connect());
        error = pop3.GetError();
    }
    if (peer)
        QCOMPARE(peer->Finish(), QStringList());

    QCOMPARE(error.kind, kind);
    QCOMPARE(error.cause, cause);
    const QByteArray box = Box(task, error, text);
    QVERIFY2(box.startsWith(opening), box.constData());
    const QString told = QString::fromLatin1(box);
    const QString adviceTold = QString::fromLatin1(MailSetupAdvice(task, error, text, {}).c_str());
    for (const QString& part : advice)
        QVERIFY2(adviceTold.contains(QString(part).replace("%1", QString::number(number))), qPrintable(told));
    for (const QString& word : never)
        QVERIFY2(!told.contains(word, Qt::CaseInsensitive), qPrintable(told));
}

// Postfix refuses a recipient it has no mailbox for: the connection works,
// and the user is told what the server would not take.
void MailErrorTest::refusedRecipientIsToldAsSuch()
{
    CSMTP smtp("127.0.0.1", m_info.Port("SMTP_PORT"));
    smtp.SetSocketFactory(platform::TcpSocketFactory(10s));
    QVERIFY(smtp.Connect());
    CInternetMessage message;
    message.m_sender = "anna@" + m_info.Value("DOMAIN").toStdString();
    message.AddRecipientList("nobody@" + m_info.Value("DOMAIN").toStdString());
    message.m_subject = "Vimlo mail";
    message.m_body = "VIMLO: ";
    QVERIFY(!smtp.SendMail(message));
    const MailError error = smtp.GetError();
    QCOMPARE(error.kind, MailErrorKind::Recipient);
    QCOMPARE(QByteArray::fromStdString(MailFailureText(MailTask::Send, error)),
             QByteArray("Beklager, klarte ikke \xe5 sende eposten. Serveren godtok ikke mottakerens adresse."
                        "\n\n(550:SMTP server error)"));
    QVERIFY(smtp.Disconnect());
}

// The receive worker tells a connection lost after the login as every other
// failure: in Norwegian, with the client's words in brackets.
void MailErrorTest::brokenWhileCountingIsToldInNorwegian()
{
    ScriptedServer peer(kGoneWhileCounting);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CStores stores;
    UseFolder(stores, folder.path().toStdString() + "/");
    ReceiveJob job;
    job.server = "127.0.0.1:" + std::to_string(peer.Port());
    job.login = "anna";
    job.password = "anna-pass";
    job.to = "anna@vimlo.test";
    job.limits = platform::SocketLimits{10s, 30s};
    QList<int> posted;
    QStringList shown;
    RunFetch(stores, job, posted, shown);
    QCOMPARE(peer.Finish(), QStringList());
    QCOMPARE(shown, QStringList{QString::fromLatin1(kNotFetched + "\n\n(Socket Error)")});
}

// Once the mail is taken, whatever keeps it on the server is told as that.
void MailErrorTest::deletionFailureSaysTheMailIsTaken()
{
    const QByteArray notDeleted =
        "Beklager, e-posten er hentet, men kunne ikke slettes fra serveren. Den kan komme en gang til.";
    for (const MailError& error : {MailError{MailErrorKind::Refused, "Could not DELEte message"},
                                   MailError{MailErrorKind::Socket, "Socket Error", NetError::Closed}})
    {
        QCOMPARE(QByteArray::fromStdString(MailFailureText(MailTask::Delete, error)),
                 notDeleted + "\n\n(" + QByteArray::fromStdString(error.text) + ")");
        QCOMPARE(MailSetupAdvice(MailTask::Delete, error, "pop3://127.0.0.1", {}), std::string());
    }
}

void MailErrorTest::noErrorYet()
{
    // A client that has not failed says so in its own words.
    const MailError none;
    QCOMPARE(none.kind, MailErrorKind::None);
    QCOMPARE(none.text, std::string("OK"));
    QCOMPARE(none.cause, NetError::None);
}

QTEST_GUILESS_MAIN(MailErrorTest)
#include "MailErrorTest.moc"
