// The mail log: client and server lines as C:/S: rows with every secret
// masked, and a log that plays back as a scripted peer.

#include "ScriptedServer.h"
#include "common/Pop3Script.h"
#include "common/SmtpScript.h"
#include "mail/Pop3Client.h"
#include "mail/Smtp.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace
{

constexpr auto kTimeLimit = 2000ms;

const QStringList kSmtpStart = QStringList{"S: 220 mail.vimlo.test ESMTP"} + SmtpEhlo({"STARTTLS"}) +
                               SmtpStartTls() + QStringList{"C: EHLO *"};
const QStringList kSend =
    SmtpEnvelope("354 go") + SmtpData({QString::fromLatin1("VIMLO: sol \xe6 ")}) + SmtpQueuedAndQuit();
const QStringList kPop3 = Pop3Greeting("Dovecot ready.") + Pop3CapaRefused() +
                          Pop3Login("anna", "anna-pass") + Pop3Stat(1, 60) +
                          QStringList{"C: RETR 1",
                                      "S: +OK 60 octets",
                                      "S: From: bjorn@vimlo.test",
                                      "S: Subject: Vimlo mail",
                                      "S: ",
                                      "S: ..VIMLO: hus",
                                      "S: ."} +
                          Pop3Quit("Logging out.");

// Runs the client of `kind` against `script`; false when the conversation
// failed or the peer found a fault.
bool Converse(const QString& kind, const QStringList& script, const QString& logPath)
{
    ScriptedServer server(script);
    bool ok = false;
    if (kind == "pop3")
    {
        CPop3Client pop3("pop3://127.0.0.1:" + std::to_string(server.Port()), "anna", "anna-pass");
        pop3.SetSocketFactory(PieceSocketFactory(1, kTimeLimit));
        if (!logPath.isEmpty())
            pop3.SetMailLog(logPath.toStdString());
        CInternetMessage message;
        ok = pop3.Connect() && pop3.GetMessageCount() == 1 && pop3.RetrieveMessage(1, message) &&
             message.m_body == ".VIMLO: hus\r\n" && pop3.Disconnect();
    }
    else
    {
        CSMTP smtp("smtp+starttls://127.0.0.1:" + std::to_string(server.Port()), "anna", "anna-pass");
        smtp.SetSocketFactory(PretendTlsFactory(1, kTimeLimit, nullptr));
        if (!logPath.isEmpty())
            smtp.SetMailLog(logPath.toStdString());
        CInternetMessage message;
        message.m_sender = "anna@vimlo.test";
        message.AddRecipientList("bjorn@vimlo.test");
        message.m_subject = "Vimlo mail";
        message.m_body = "VIMLO: sol \xe6 ";
        ok = smtp.Connect() && smtp.SendMail(message) && smtp.Disconnect();
    }
    const QStringList faults = server.Finish();
    if (!faults.isEmpty())
        qWarning() << faults;
    return ok && faults.isEmpty();
}

} // namespace

class MailLogTest : public QObject
{
    Q_OBJECT

  private slots:
    void secretsMaskedAndReplayed_data();
    void secretsMaskedAndReplayed();
    void switchedOnByEnvironment();
    void unwritableLogDoesNotStopMail();
};

void MailLogTest::secretsMaskedAndReplayed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("maskedRows");

    QTest::newRow("SMTP AUTH PLAIN") << "smtp"
                                     << kSmtpStart +
                                            QStringList{"S: 250-mail.vimlo.test", "S: 250 AUTH PLAIN LOGIN",
                                                        "C: AUTH PLAIN AGFubmEAYW5uYS1wYXNz",
                                                        "S: 235 2.7.0 Ok"} +
                                            kSend
                                     << QStringList{"C: AUTH PLAIN ***"};
    QTest::newRow("SMTP AUTH LOGIN")
        << "smtp"
        << kSmtpStart + QStringList{"S: 250-mail.vimlo.test", "S: 250 AUTH LOGIN", "C: AUTH LOGIN",
                                    "S: 334 VXNlcm5hbWU6",    "C: YW5uYQ==",       "S: 334 UGFzc3dvcmQ6",
                                    "C: YW5uYS1wYXNz",        "S: 235 2.7.0 Ok"} +
               kSend
        << QStringList{"C: AUTH LOGIN", "S: 334 VXNlcm5hbWU6", "C: ***", "S: 334 UGFzc3dvcmQ6", "C: ***"};
    QTest::newRow("POP3 PASS") << "pop3" << kPop3 << QStringList{"C: USER anna", "C: PASS ***"};
}

void MailLogTest::secretsMaskedAndReplayed()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, script);
    QFETCH(QStringList, maskedRows);

    QTemporaryDir dir;
    const QString logPath = dir.filePath("mail.log");
    QVERIFY(Converse(kind, script, logPath));

    QFile file(logPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    for (const char* secret : {"anna-pass", "AGFubmEAYW5uYS1wYXNz", "YW5uYS1wYXNz", "YW5uYQ=="})
        QVERIFY2(!log.contains(secret), log.constData());

    // Every row of the conversation is in the log, in order, secrets masked.
    QStringList rows = ReadMailLog(logPath);
    QStringList conversation;
    for (const QString& row : rows)
        if (!row.startsWith('#'))
            conversation << row;
    QStringList expected;
    int masked = 0;
    for (const QString& row : script)
    {
        if (row.startsWith("C: AUTH PLAIN ") || row == "C: YW5uYQ==" || row == "C: YW5uYS1wYXNz")
            expected << (row.startsWith("C: AUTH") ? "C: AUTH PLAIN ***" : "C: ***");
        else if (row == "C: PASS anna-pass")
            expected << "C: PASS ***";
        else
            expected << row;
    }
    QCOMPARE(conversation.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
    {
        if (expected[i].endsWith('*') && !expected[i].endsWith("***"))
            QVERIFY2(conversation[i].startsWith(expected[i].chopped(1)), qPrintable(conversation[i]));
        else
            QCOMPARE(conversation[i], expected[i]);
        masked += maskedRows.contains(conversation[i]) ? 1 : 0;
    }
    QCOMPARE(masked, maskedRows.size());
    QVERIFY(rows.first().startsWith("# connect 127.0.0.1 port "));
    if (kind == "smtp")
        QVERIFY(rows.contains("# TLS started"));

    // The log, with its date made a wildcard, plays the same conversation back.
    for (QString& row : rows)
        if (row.startsWith("C: Date: "))
            row = "C: Date: *";
    QVERIFY(Converse(kind, rows, QString()));
}

void MailLogTest::switchedOnByEnvironment()
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath("env.log");
    qputenv("VIMLO_MAIL_LOG", logPath.toLocal8Bit());
    const bool ok = Converse("pop3", kPop3, QString());
    qunsetenv("VIMLO_MAIL_LOG");
    QVERIFY(ok);
    const QStringList rows = ReadMailLog(logPath);
    QVERIFY(rows.contains("S: +OK Dovecot ready."));
    QVERIFY(rows.contains("C: PASS ***"));

    // Without the variable nothing more is written.
    QVERIFY(Converse("pop3", kPop3, QString()));
    QCOMPARE(ReadMailLog(logPath), rows);
}

void MailLogTest::unwritableLogDoesNotStopMail()
{
    QVERIFY(Converse("pop3", kPop3, "/nonexistent-folder/mail.log"));
}

QTEST_GUILESS_MAIN(MailLogTest)
#include "MailLogTest.moc"
