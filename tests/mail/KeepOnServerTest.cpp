// An account that keeps its mail on the server: the worker sends no DELE,
// stores each message once, and knows the messages it stored by their unique
// ids (UIDL) across restarts, also after the connection broke at any step.
// A server without unique ids gets nothing fetched and the adult is told why.
// Against scripted POP3 peers for the broken connections and the missing
// UIDL, and against the real Dovecot: the mail stays, a restart fetches
// nothing twice, a message that comes later is fetched once, the server
// written another way fetches nothing again, and turning the choice off
// deletes what was stored without storing it again.

#include "mail/PendingDeletions.h"
#include "mail/Pop3Client.h"
#include "mail/ReceiveThread.h"
#include "model/Stores.h"

#include "common/MailServerInfo.h"
#include "common/Maildir.h"
#include "common/Pop3Script.h"
#include "mail/ReceiveRun.h"
#include "mail/ScriptedServer.h"
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>
#include <thread>

namespace
{

// Bjørn's login to a server without CAPA, and `count` messages.
QStringList Login(int count)
{
    return Pop3PlainLogin("bjorn") + Pop3Stat(count, 200);
}

// UIDL with the ids id1, id2...
QStringList Uidl(int count)
{
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids << QStringLiteral("id%1").arg(i);
    return Pop3Uidl(ids);
}

// Message n, whose body names it by `label` (n when none).
QStringList Retrieve(int n, int label = 0)
{
    return {QStringLiteral("C: RETR %1").arg(n),
            "S: +OK",
            "S: From: anna@vimlo.test",
            "S: Date: Mon, 1 Jan 24 10:00:00 UTC",
            "S: ",
            QStringLiteral("S: VIMLO: sol %1").arg(label != 0 ? label : n),
            "S: ."};
}

const QStringList kQuit = Pop3Quit();

void LoadFolder(CStores& stores, const std::string& folder)
{
    stores.session.SetFileName(folder + "configuration.vimlo");
    stores.users.SetFileName(folder + "userlist.vimlo");
    stores.mailbox.SetFileName(folder + "emails.vimlo");
    if (QFile::exists(QString::fromStdString(folder + "emails.vimlo")))
        stores.mailbox.Load();
}

ReceiveJob MakeJob(const std::string& folder, const std::string& server, const std::string& password,
                   bool keep)
{
    ReceiveJob job;
    job.server = server;
    job.login = "bjorn";
    job.password = password;
    job.to = "bjorn@vimlo.test";
    job.language = "Norsk";
    job.keepOnServer = keep;
    job.pendingDeletionsFile = folder + "emails.vimlo" + kPendingDeletionsSuffix;
    return job;
}

// One fetch as the inbox screen runs it, this thread in the window thread's
// place; a fresh set of stores read from the folder, as after a restart.
// Returns the boxes shown and sets `stored` to the e-mails on disk after it.
QStringList RunFetch(const std::string& folder, const ReceiveJob& job, int& stored)
{
    CStores stores;
    LoadFolder(stores, folder);
    QList<int> posted;
    QStringList shown;
    ::RunFetch(stores, job, posted, shown);
    CStores reloaded;
    LoadFolder(reloaded, folder);
    stored = reloaded.mailbox.GetCount();
    return shown;
}

// The bodies of the e-mails on disk, in order.
QStringList StoredBodies(const std::string& folder)
{
    CStores stores;
    LoadFolder(stores, folder);
    QStringList bodies;
    for (int i = 0; i < stores.mailbox.GetCount(); ++i)
        bodies << QString::fromStdString(stores.mailbox.GetAt(i)->GetBody()).trimmed();
    return bodies;
}

QByteArray Message(int n)
{
    return QStringLiteral(
               "From: anna@vimlo.test\nTo: <bjorn@vimlo.test>\nDate: Mon, 1 Jan 2024 10:0%1:00 +0000\n"
               "Subject: Vimlo mail\n\nVIMLO: sol %1\n")
        .arg(n)
        .toLatin1();
}

} // namespace

class KeepOnServerTest : public QObject
{
    Q_OBJECT

  private slots:
    void scriptedFetches_data();
    void scriptedFetches();
    void realServer();
};

// Each row: the conversations of fetches in a row (each with a peer of its
// own, the account the same), and after each the e-mails on disk; the boxes
// the last fetch shows (parts separated by "|").
void KeepOnServerTest::scriptedFetches_data()
{
    QTest::addColumn<QList<QStringList>>("fetches");
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QStringList>("lastBoxes");

    QTest::newRow("kept: no DELE, the next fetch takes only what is new")
        << QList<QStringList>{Login(2) + Uidl(2) + Retrieve(1) + Retrieve(2) + kQuit,
                              Login(3) + Uidl(3) + Retrieve(3) + kQuit, Login(3) + Uidl(3) + kQuit}
        << QList<int>{2, 3, 3} << QStringList();
    // The ids are on disk before QUIT is sent: a lost answer stores nothing twice.
    QTest::newRow("connection broken at QUIT")
        << QList<QStringList>{Login(2) + Uidl(2) + Retrieve(1) + Retrieve(2) + QStringList{"C: QUIT", "X:"},
                              Login(2) + Uidl(2) + kQuit}
        << QList<int>{2, 2} << QStringList();
    QTest::newRow("connection broken in the second message")
        << QList<QStringList>{Login(2) + Uidl(2) + Retrieve(1) +
                                  QStringList{"C: RETR 2", "S: +OK", "S: From: anna@vimlo.test", "X:"},
                              Login(2) + Uidl(2) + Retrieve(2) + kQuit}
        << QList<int>{1, 2} << QStringList();
    QTest::newRow("connection broken in UIDL: nothing taken, nothing lost")
        << QList<QStringList>{Login(2) + QStringList{"C: UIDL", "S: +OK", "S: 1 id1", "X:"},
                              Login(2) + Uidl(2) + Retrieve(1) + Retrieve(2) + kQuit}
        << QList<int>{0, 2} << QStringList();
    // A message deleted elsewhere (on a parent's phone) shifts the numbers;
    // the ids still tell which ones were stored.
    QTest::newRow("one deleted elsewhere, numbers shifted")
        << QList<QStringList>{Login(2) + Uidl(2) + Retrieve(1) + Retrieve(2) + kQuit,
                              Login(2) + QStringList{"C: UIDL", "S: +OK", "S: 1 id2", "S: 2 id3", "S: ."} +
                                  Retrieve(2, 3) + kQuit}
        << QList<int>{2, 3} << QStringList();
    QTest::newRow("server without UIDL: nothing taken, nothing deleted, the adult told")
        << QList<QStringList>{Login(2) + QStringList{"C: UIDL", "S: -ERR Unknown command"} + kQuit}
        << QList<int>{0}
        << QStringList{"E-posten ble ikke hentet|har ikke UIDL|La e-posten ligge igjen p\u00e5 serveren"};
}

void KeepOnServerTest::scriptedFetches()
{
    QFETCH(QList<QStringList>, fetches);
    QFETCH(QList<int>, stored);
    QFETCH(QStringList, lastBoxes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    // The account is named by its server text: every peer is reached through
    // the first one's text.
    std::string server;
    for (int i = 0; i < fetches.size(); ++i)
    {
        ScriptedServer peer(fetches[i]);
        if (server.empty())
            server = "pop3://127.0.0.1:" + std::to_string(peer.Port());
        ReceiveJob job = MakeJob(folder, server, "bjorn-pass", true);
        const unsigned port = peer.Port();
        job.makeClient = [port](const ReceiveJob& j)
        {
            auto client = std::make_unique<CPop3Client>(j.server, j.login, j.password);
            client->SetSocketFactory(
                RedirectFactory(platform::TcpSocketFactory(std::chrono::seconds(10)), port));
            return client;
        };
        int count = -1;
        const QStringList shown = RunFetch(folder, job, count);
        QCOMPARE(peer.Finish(), QStringList());
        QCOMPARE(count, stored[i]);
        if (i + 1 == fetches.size())
        {
            QCOMPARE(shown.size(), lastBoxes.size());
            for (int b = 0; b < lastBoxes.size(); ++b)
                for (const QString& part : lastBoxes[b].split('|'))
                    QVERIFY2(shown[b].contains(part), qPrintable(shown[b]));
        }
    }
    // Each message once, in the order it came.
    const QStringList bodies = StoredBodies(folder);
    QCOMPARE(QSet<QString>(bodies.begin(), bodies.end()).size(), bodies.size());
}

void KeepOnServerTest::realServer()
{
    const std::optional<MailServerInfo> info = ReadMailServerInfo();
    QVERIFY2(info, "tests/mailserver/mailserver.sh info failed");
    QVERIFY(RunMailServerScript({"reset"}));
    const QString maildir = info->Value("MAILDIR_BASE") + "/bjorn";
    QVERIFY(DeliverToMaildir(maildir, Message(1), "keep", 1));
    QVERIFY(DeliverToMaildir(maildir, Message(2), "keep", 2));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string password = info->passwords.value("bjorn").toStdString();
    const std::string server = "pop3://127.0.0.1:" + info->Value("POP3_PORT").toStdString();
    int stored = -1;
    // Dovecot's POP3 port offers STLS, which the pop3:// form takes.
    QVERIFY(TrustTestAuthority(*info));

    // The first fetch stores both and leaves them; a restart stores nothing again.
    for (int round = 0; round < 2; ++round)
    {
        QCOMPARE(RunFetch(folder, MakeJob(folder, server, password, true), stored), QStringList());
        QCOMPARE(stored, 2);
        QCOMPARE(MaildirCount(maildir), 2);
    }
    // A message that comes later is fetched once.
    QVERIFY(DeliverToMaildir(maildir, Message(3), "keep", 3));
    for (int round = 0; round < 2; ++round)
    {
        QCOMPARE(RunFetch(folder, MakeJob(folder, server, password, true), stored), QStringList());
        QCOMPARE(stored, 3);
        QCOMPARE(MaildirCount(maildir), 3);
    }
    QCOMPARE(StoredBodies(folder), QStringList({"VIMLO: sol 1", "VIMLO: sol 2", "VIMLO: sol 3"}));

    // The same account written another way (its TLS port, in capitals, as a
    // provider's ready text might put it) still knows what it stored.
    QVERIFY(TrustTestAuthority(*info));
    const std::string sameServer = "POP3S://127.0.0.1:" + info->Value("POP3S_PORT").toStdString() + "/";
    QCOMPARE(RunFetch(folder, MakeJob(folder, sameServer, password, true), stored), QStringList());
    QCOMPARE(stored, 3);
    QCOMPARE(MaildirCount(maildir), 3);

    // With the choice turned off, the mail already stored is deleted from the
    // server and not stored a second time.
    QCOMPARE(RunFetch(folder, MakeJob(folder, server, password, false), stored), QStringList());
    QCOMPARE(stored, 3);
    QCOMPARE(MaildirCount(maildir), 0);
    QVERIFY(RunMailServerScript({"reset"}));
}

QTEST_GUILESS_MAIN(KeepOnServerTest)
#include "KeepOnServerTest.moc"
