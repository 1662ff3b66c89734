// The receive worker against scripted POP3 peers: every message is taken
// before any is marked for deletion, a failing deletion is reported once and
// the fetch still ends with QUIT, and a mailbox that cannot be saved takes the
// deletions back with RSET. A sender nobody knows gets one profile, named by
// the address; a message without a usable sender address gets none.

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

// Message n with the given From line (none when null); its body names it.
QStringList RetrieveFrom(int n, const QString& fromLine)
{
    QStringList lines{QStringLiteral("C: RETR %1").arg(n), "S: +OK"};
    if (!fromLine.isNull())
        lines << "S: " + fromLine;
    return lines + QStringList{"S: To: <bjorn@vimlo.test>",
                               "S: Date: Mon, 1 Jan 24 10:00:00 UTC",
                               "S: Subject: Vimlo mail",
                               "S: ",
                               QStringLiteral("S: VIMLO: sol %1").arg(n),
                               "S: ."};
}

// A user as the family adds one: named, with an address, in Norwegian.
void AddFamilyUser(CUserList& users, const std::string& name, const std::string& email, bool local)
{
    auto user = std::make_unique<CUser>();
    user->SetName(name);
    user->SetEmail(email);
    user->SetLanguage("Norsk");
    user->SetLocal(local, 0);
    users.Add(std::move(user));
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
            << true << QStringList{"Could not DELEte message"} << 2;
        QTest::newRow("mailbox not saved: deletions taken back")
            << BothTaken() + QStringList{"C: DELE 1", "S: +OK", "C: DELE 2", "S: +OK",
                                         "C: RSET",   "S: +OK", "C: QUIT",   "S: +OK"}
            << false << QStringList{"Cannot write"} << 0;
        // The first message is kept and deleted; the second stays on the server.
        QTest::newRow("second message not sent")
            << Login() + Retrieve(1, "VIMLO: sol ") +
                   QStringList{"C: RETR 2", "S: -ERR gone", "C: DELE 1", "S: +OK", "C: QUIT", "S: +OK"}
            << true << QStringList{"RETRieve failed"} << 1;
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
        for (int i = 0; i < reports.size(); ++i)
            QVERIFY2(shown[i].contains(reports[i]), qPrintable(shown[i]));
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

    // Each row: the From lines of the messages fetched in one go (a null text:
    // no From line), the profiles the fetch adds to Bjorn and Anna, and the
    // sender each e-mail is filed under (empty: unknown).
    void senderProfiles_data()
    {
        QTest::addColumn<QStringList>("fromLines");
        QTest::addColumn<QStringList>("newProfiles");
        QTest::addColumn<QStringList>("filedFrom");

        const QString at = "@vimlo.test";
        const QString longest = QString(254 - at.size(), 'c') + at;
        const QString tooLong = QString(255 - at.size(), 'c') + at;
        QTest::newRow("no From line") << QStringList{QString()} << QStringList() << QStringList{""};
        QTest::newRow("malformed") << QStringList{"From: <<"} << QStringList() << QStringList{""};
        QTest::newRow("known address in other letter case")
            << QStringList{"From: ANNA@Vimlo.Test"} << QStringList() << QStringList{"ANNA@Vimlo.Test"};
        QTest::newRow("From line of 10,000 characters")
            << QStringList{"From: " + QString(10000 - 6 - at.size(), 'x') + at} << QStringList()
            << QStringList{""};
        QTest::newRow("address of 255 characters")
            << QStringList{"From: " + tooLong} << QStringList() << QStringList{""};
        QTest::newRow("address of 254 characters")
            << QStringList{"From: " + longest} << QStringList{longest} << QStringList{longest};
        QTest::newRow("new sender") << QStringList{"From: carl@vimlo.test"} << QStringList{"carl@vimlo.test"}
                                    << QStringList{"carl@vimlo.test"};
        QTest::newRow("new sender twice, in two letter cases")
            << QStringList{"From: carl@vimlo.test", "From: Carl@VIMLO.test"} << QStringList{"carl@vimlo.test"}
            << QStringList{"carl@vimlo.test", "Carl@VIMLO.test"};
        QTest::newRow("display name with Norwegian letters")
            << QStringList{QString::fromUtf8("From: Åse Ødegård <ase@vimlo.test>")}
            << QStringList{"ase@vimlo.test"} << QStringList{"ase@vimlo.test"};
    }

    void senderProfiles()
    {
        QFETCH(QStringList, fromLines);
        QFETCH(QStringList, newProfiles);
        QFETCH(QStringList, filedFrom);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/";
        CStores stores;
        stores.session.SetFileName(folder + "configuration.vimlo");
        stores.users.SetFileName(folder + "userlist.vimlo");
        stores.mailbox.SetFileName(folder + "emails.vimlo");
        AddFamilyUser(stores.users, "Bjorn", "bjorn@vimlo.test", true);
        AddFamilyUser(stores.users, "Anna", "anna@vimlo.test", false);

        QStringList script = Login();
        script.last() = QStringLiteral("S: +OK %1 200").arg(fromLines.size()); // STAT's answer
        for (int i = 0; i < fromLines.size(); ++i)
            script += RetrieveFrom(i + 1, fromLines[i]);
        for (int i = 0; i < fromLines.size(); ++i)
            script += QStringList{QStringLiteral("C: DELE %1").arg(i + 1), "S: +OK"};
        script += QStringList{"C: QUIT", "S: +OK"};
        ScriptedServer server(script);
        ReceiveJob job;
        job.stores = &stores;
        job.server = "pop3://127.0.0.1:" + std::to_string(server.Port());
        job.login = "bjorn";
        job.password = "bjorn-pass";
        job.to = "bjorn@vimlo.test";
        job.language = "Norsk";
        QStringList shown;
        job.post = [](int) {};
        job.report = [&](const std::string& text) { shown << QString::fromStdString(text); };
        QCOMPARE(ReceiveThreadProc(job), 0);
        QCOMPARE(server.Finish(), QStringList());
        QCOMPARE(shown, QStringList());

        // As a restart finds them.
        CStores reloaded;
        reloaded.users.SetFileName(folder + "userlist.vimlo");
        reloaded.users.Load();
        reloaded.mailbox.SetFileName(folder + "emails.vimlo");
        reloaded.mailbox.Load();
        QStringList names;
        for (int i = 0; i < reloaded.users.GetCount(); ++i)
            names << QString::fromLatin1(reloaded.users.GetAt(i)->GetName().c_str());
        QCOMPARE(names, QStringList({"Bjorn", "Anna"}) + newProfiles);
        for (int i = 2; i < reloaded.users.GetCount(); ++i)
        {
            const CUser* sender = reloaded.users.GetAt(i);
            QCOMPARE(sender->GetEmail(), sender->GetName());
            QCOMPARE(sender->GetLanguage(), std::string("Norsk"));
            QVERIFY(!sender->IsLocal());
            QCOMPARE(sender->GetPath(), std::string());
        }
        QStringList filed;
        for (int i = 0; i < reloaded.mailbox.GetCount(); ++i)
        {
            QCOMPARE(reloaded.mailbox.GetAt(i)->GetTo(), std::string("bjorn@vimlo.test"));
            QCOMPARE(reloaded.mailbox.GetAt(i)->GetBody(), "VIMLO: sol " + std::to_string(i + 1) + "\r\n");
            filed << QString::fromLatin1(reloaded.mailbox.GetAt(i)->GetFrom().c_str());
        }
        QCOMPARE(filed, filedFrom);
    }
};

QTEST_GUILESS_MAIN(ReceiveWorkerTest)
#include "ReceiveWorkerTest.moc"
