// The receive worker against scripted POP3 peers: every message is taken
// before any is marked for deletion, a failing deletion is reported once and
// the fetch still ends with QUIT, and a mailbox that cannot be saved takes the
// deletions back with RSET.

#include "mail/Pop3Client.h"
#include "mail/inbox/ReceiveThread.h"
#include "model/Stores.h"

#include "mail/ScriptedServer.h"
#include <QTemporaryDir>
#include <QtTest>

namespace
{

QStringList Login()
{
    return {"S: +OK ready",      "C: USER bjorn", "S: +OK",      "C: PASS ***",
            "S: +OK Logged in.", "C: STAT",       "S: +OK 2 200"};
}

QStringList Retrieve(int n, const QString& body)
{
    return {QStringLiteral("C: RETR %1").arg(n),
            "S: +OK",
            "S: From: anna@vimlo.test",
            "S: Date: Mon, 1 Jan 24 10:00:00 UTC",
            "S: ",
            "S: " + body,
            "S: ."};
}

QStringList BothTaken()
{
    return Login() + Retrieve(1, "VIMLO: sol ") + Retrieve(2, "VIMLO: hus ");
}

} // namespace

class ReceiveWorkerTest : public QObject
{
    Q_OBJECT

  private slots:
    void fetch_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<bool>("mailboxWritable");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<int>("kept");

        QTest::newRow("all deleted, then QUIT")
            << BothTaken() + QStringList{"C: DELE 1", "S: +OK", "C: DELE 2", "S: +OK", "C: QUIT", "S: +OK"}
            << true << QStringList() << 2;
        // The other deletion still goes through; the box comes once.
        QTest::newRow("one deletion refused")
            << BothTaken() + QStringList{"C: DELE 1", "S: -ERR no such message",
                                         "C: DELE 2", "S: +OK",
                                         "C: QUIT",   "S: +OK"}
            << true
            << QStringList{"Beklager, e-posten er hentet, men kunne ikke slettes|(Could not DELEte message)"}
            << 2;
        QTest::newRow("mailbox not saved: deletions taken back")
            << BothTaken() + QStringList{"C: DELE 1", "S: +OK", "C: DELE 2", "S: +OK",
                                         "C: RSET",   "S: +OK", "C: QUIT",   "S: +OK"}
            << false << QStringList{"Cannot write"} << 0;
        // The first message is kept and deleted; the second stays on the server.
        QTest::newRow("second message not sent")
            << Login() + Retrieve(1, "VIMLO: sol ") +
                   QStringList{"C: RETR 2", "S: -ERR gone", "C: DELE 1", "S: +OK", "C: QUIT", "S: +OK"}
            << true << QStringList{"Beklager, klarte ikke |(RETRieve failed)"} << 1;
    }

    void fetch()
    {
        QFETCH(QStringList, script);
        QFETCH(bool, mailboxWritable);
        QFETCH(QStringList, reports);
        QFETCH(int, kept);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/";
        CStores stores;
        stores.session.SetFileName(folder + "configuration.vimlo");
        stores.users.SetFileName(folder + "userlist.vimlo");
        stores.mailbox.SetFileName(folder + (mailboxWritable ? "" : "missing/") + "emails.vimlo");

        ScriptedServer server(script);
        ReceiveJob job;
        job.stores = &stores;
        job.server = "pop3://127.0.0.1:" + std::to_string(server.Port());
        job.login = "bjorn";
        job.password = "bjorn-pass";
        job.to = "bjorn@vimlo.test";
        job.language = "Norsk";
        QList<int> posted;
        QStringList shown;
        job.post = [&](int code) { posted << code; };
        job.report = [&](const std::string& text) { shown << QString::fromStdString(text); };

        QCOMPARE(ReceiveThreadProc(job), 0);
        QCOMPARE(server.Finish(), QStringList());
        QCOMPARE(shown.size(), reports.size());
        // One box for each failure, the parts of it separated by "|" here.
        for (int i = 0; i < reports.size(); ++i)
            for (const QString& part : reports[i].split('|'))
                QVERIFY2(shown[i].contains(part), qPrintable(shown[i]));
        QCOMPARE(posted, QList<int>({ReceiveStarted, ReceiveConnected, ReceiveFinished}));

        // What the worker kept is what a restart finds on disk.
        QCOMPARE(stores.mailbox.GetCount(), kept);
        if (mailboxWritable)
        {
            CStores reloaded;
            reloaded.mailbox.SetFileName(folder + "emails.vimlo");
            reloaded.mailbox.Load();
            reloaded.users.SetFileName(folder + "userlist.vimlo");
            reloaded.users.Load();
            QCOMPARE(reloaded.mailbox.GetCount(), kept);
            if (kept > 0)
                QCOMPARE(reloaded.mailbox.GetAt(0)->GetBody(), std::string("VIMLO: sol \r\n"));
            // The unknown sender's new profile was saved with the mail.
            QVERIFY(reloaded.users.FindIdByEmail("anna@vimlo.test") >= 0);
        }
    }
};

QTEST_GUILESS_MAIN(ReceiveWorkerTest)
#include "ReceiveWorkerTest.moc"
