// What the user is told when a mail task fails: the Norwegian text of each
// task (Windows-1252), with the client's English text after it in brackets.

#include "MailErrorKinds.h"

#include <QtTest>

Q_DECLARE_METATYPE(MailTask)

namespace
{

const QByteArray kNotSent =
    "Beklager, klarte ikke \xe5 sende eposten. Sjekk om du er koblet opp til Internett";
const QByteArray kNotFetched =
    "Beklager, klarte ikke \xe5 hente e-posten. Sjekk om du er koblet opp til Internett";
const QByteArray kNotDeleted =
    "Beklager, e-posten er hentet, men kunne ikke slettes fra serveren. Den kan komme en gang til.";

} // namespace

class MailErrorTest : public QObject
{
    Q_OBJECT

  private slots:
    void failureText_data();
    void failureText();
    void noErrorYet();
};

void MailErrorTest::failureText_data()
{
    QTest::addColumn<MailTask>("task");
    QTest::addColumn<MailErrorKind>("kind");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("send: recipient refused")
        << MailTask::Send << MailErrorKind::Recipient << QByteArray("550:SMTP server error")
        << kNotSent + "\n\n(550:SMTP server error)";
    QTest::newRow("send: no connection")
        << MailTask::Send << MailErrorKind::Connect << QByteArray("Unable to connect to server")
        << kNotSent + "\n\n(Unable to connect to server)";
    QTest::newRow("send: no reason") << MailTask::Send << MailErrorKind::Socket << QByteArray() << kNotSent;
    QTest::newRow("fetch: login refused")
        << MailTask::Fetch << MailErrorKind::Login << QByteArray("Invalid username/password combination")
        << kNotFetched + "\n\n(Invalid username/password combination)";
    QTest::newRow("fetch: broken connection")
        << MailTask::Fetch << MailErrorKind::Socket << QByteArray("Socket Error")
        << kNotFetched + "\n\n(Socket Error)";
    QTest::newRow("fetch: no reason")
        << MailTask::Fetch << MailErrorKind::Socket << QByteArray() << kNotFetched;
    QTest::newRow("delete: refused") << MailTask::Delete << MailErrorKind::Refused
                                     << QByteArray("Could not DELEte message")
                                     << kNotDeleted + "\n\n(Could not DELEte message)";
    QTest::newRow("delete: broken connection")
        << MailTask::Delete << MailErrorKind::Socket << QByteArray("Socket Error")
        << kNotDeleted + "\n\n(Socket Error)";
    // Counting the messages once connected is told in the client's words.
    QTest::newRow("count: broken connection") << MailTask::Count << MailErrorKind::Socket
                                              << QByteArray("Socket Error") << QByteArray("Socket Error");
    QTest::newRow("count: out of step")
        << MailTask::Count << MailErrorKind::Protocol << QByteArray("Unexpected server reply to UIDL")
        << QByteArray("Unexpected server reply to UIDL");
}

void MailErrorTest::failureText()
{
    QFETCH(MailTask, task);
    QFETCH(MailErrorKind, kind);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, expected);

    const std::string text = MailFailureText(task, MailError{kind, reason.toStdString()});
    QCOMPARE(QByteArray::fromStdString(text), expected);
}

void MailErrorTest::noErrorYet()
{
    // A client that has not failed says so in its own words.
    const MailError none;
    QCOMPARE(none.kind, MailErrorKind::None);
    QCOMPARE(none.text, std::string("OK"));
}

QTEST_GUILESS_MAIN(MailErrorTest)
#include "MailErrorTest.moc"
