// The receive worker against scripted POP3 peers: every message is taken
// before any is marked for deletion, a failing deletion is reported once and
// the fetch still ends with QUIT, a mailbox that cannot be saved takes the
// deletions back with RSET, a message that cannot be taken on its own stays on
// the server without holding up the ones after it, and a lost answer to QUIT
// does not file the same messages twice. A sender nobody knows gets one
// profile, named by the address; a message without a usable sender address
// gets none and waits for an adult, as mail from strangers does while that
// is asked for. Then the same against the real
// Dovecot, with a message beyond the size limit between two small ones.

#include "mail/ReceiveWorker.h"
#include "mail/PendingDeletions.h"
#include "mail/Pop3Client.h"
#include "mail/ReceiveThread.h"
#include "model/Stores.h"
#include "platform/FileIo.h"

#include "common/MailServerInfo.h"
#include "common/Pop3Script.h"
#include "common/TricklePeer.h"
#include "mail/ReceiveRun.h"
#include "mail/ScriptedServer.h"
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Bjørn's login to a server without CAPA, and `count` messages.
QStringList Login(int count)
{
    return Pop3PlainLogin("bjorn") + Pop3Stat(count, 200);
}

const QStringList kNoUidl = Pop3NoUidl();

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
    return Login(2) + kNoUidl + Retrieve(1, "VIMLO: sol ") + Retrieve(2, "VIMLO: hus ");
}

QStringList Deleted(std::initializer_list<int> numbers)
{
    QStringList rows;
    for (const int n : numbers)
        rows << QStringLiteral("C: DELE %1").arg(n) << "S: +OK";
    return rows;
}

const QStringList kQuit = Pop3Quit();

ReceiveJob MakeJob(CStores& stores, const std::string& server, const std::string& password)
{
    ReceiveJob job;
    job.server = server;
    job.login = "bjorn";
    job.password = password;
    job.to = "bjorn@vimlo.test";
    job.language = "Norsk";
    job.pendingDeletionsFile = stores.mailbox.GetFileName() + kPendingDeletionsSuffix;
    return job;
}

// One fetch from a scripted peer into the stores of `folder`; the faults the
// peer found.
QStringList FetchFromScript(const QStringList& script, const std::string& folder, QStringList& shown,
                            bool mailboxWritable = true)
{
    ScriptedServer server(script);
    CStores stores;
    UseFolder(stores, folder, mailboxWritable);
    if (QFile::exists(QString::fromStdString(folder + "emails.vimlo")))
        stores.mailbox.Load();
    QList<int> posted;
    const ReceiveJob job = MakeJob(stores, "pop3://127.0.0.1:" + std::to_string(server.Port()), "bjorn-pass");
    if (RunFetch(stores, job, posted, shown) != 0)
        return {"worker did not return 0"};
    if (posted != QList<int>({ReceiveStarted, ReceiveConnected, ReceiveFetched, ReceiveFinished}))
        return {"progress posted out of order"};
    return server.Finish();
}

int StoredCount(const std::string& folder)
{
    CStores reloaded;
    reloaded.mailbox.SetFileName(folder + "emails.vimlo");
    reloaded.mailbox.Load();
    return reloaded.mailbox.GetCount();
}

// The e-mails held for an adult in the folder.
int HeldCount(const std::string& folder)
{
    CStores reloaded;
    reloaded.mailbox.SetFileName(folder + "emails.vimlo");
    reloaded.held.Load();
    return reloaded.held.GetCount();
}

} // namespace

class ReceiveWorkerTest : public QObject
{
    Q_OBJECT

  private slots:
    void fetch_data();
    void fetch();
    void lostQuitReply_data();
    void lostQuitReply();
    void idsFollowTheAccount_data();
    void idsFollowTheAccount();
    void idsAboutToBeStored();
    void largeMessageOnRealServer();
    void senderProfiles_data();
    void senderProfiles();
    void serverWaitsForTheWindowThread_data();
    void serverWaitsForTheWindowThread();
    void batches_data();
    void batches();
};

void ReceiveWorkerTest::fetch_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("mailboxWritable");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("kept");

    QTest::newRow("all deleted, then QUIT")
        << BothTaken() + Deleted({1, 2}) + kQuit << true << QStringList() << 2;
    // The other deletion still goes through; the box comes once.
    QTest::newRow("one deletion refused")
        << BothTaken() + QStringList{"C: DELE 1", "S: -ERR no such message", "C: DELE 2", "S: +OK"} + kQuit
        << true
        << QStringList{"Beklager, e-posten er hentet, men kunne ikke slettes|(Could not DELEte message)"}
        << 2;
    QTest::newRow("mailbox not saved: deletions taken back")
        << BothTaken() + Deleted({1, 2}) + QStringList{"C: RSET", "S: +OK"} + kQuit << false
        << QStringList{"Cannot write"} << 0;
    // The refused message stays on the server; the one after it is taken,
    // and the adult learns who sent the one left behind and how large it is.
    QTest::newRow("refused message skipped, the next taken")
        << Login(3) + kNoUidl + Retrieve(1, "VIMLO: sol ") +
               QStringList{"C: RETR 2",
                           "S: -ERR gone",
                           "C: LIST 2",
                           "S: +OK 2 34603008",
                           "C: TOP 2 0",
                           "S: +OK",
                           "S: From: Carl <carl@vimlo.test>",
                           "S: ",
                           "S: ."} +
               Retrieve(3, "VIMLO: hus ") + Deleted({1, 3}) + kQuit
        << true
        << QStringList{"Denne e-posten kunne ikke hentes og blir liggende p\u00e5 serveren:\n\nFra "
                       "carl@vimlo.test, 33,0 MB"}
        << 2;
    // One box for all of them; without LIST and TOP the sender is unknown.
    QTest::newRow("two skipped: one box")
        << Login(3) + kNoUidl + Retrieve(1, "VIMLO: sol ") +
               QStringList{"C: RETR 2",  "S: -ERR gone", "C: LIST 2",  "S: +OK 2 1000", "C: TOP 2 0",
                           "S: -ERR no", "C: RETR 3",    "S: -ERR no", "C: LIST 3",     "S: -ERR no",
                           "C: TOP 3 0", "S: +OK",       "S: To: x",   "S: ",           "S: ."} +
               Deleted({1}) + kQuit
        << true
        << QStringList{"Disse e-postene kunne ikke hentes og blir liggende p\u00e5 serveren:\n\nFra ukjent "
                       "avsender, 1 kB\n"
                       "Fra ukjent avsender, ukjent st\u00f8rrelse"}
        << 1;
    // A broken connection still ends the fetch; what was taken is kept.
    QTest::newRow("connection broken in a message")
        << Login(3) + kNoUidl + Retrieve(1, "VIMLO: sol ") +
               QStringList{"C: RETR 2", "S: +OK", "S: From: anna@vimlo.test", "X:"}
        << true << QStringList{"Beklager, klarte ikke |(Socket Error)"} << 1;
}

void ReceiveWorkerTest::fetch()
{
    QFETCH(QStringList, script);
    QFETCH(bool, mailboxWritable);
    QFETCH(QStringList, reports);
    QFETCH(int, kept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    QStringList shown;
    QCOMPARE(FetchFromScript(script, folder, shown, mailboxWritable), QStringList());
    QCOMPARE(shown.size(), reports.size());
    // One box for each failure, the parts of it separated by "|" here.
    for (int i = 0; i < reports.size(); ++i)
        for (const QString& part : reports[i].split('|'))
            QVERIFY2(shown[i].contains(part), qPrintable(shown[i]));

    // What the worker kept is what a restart finds on disk.
    if (mailboxWritable)
    {
        QCOMPARE(StoredCount(folder), kept);
        CStores reloaded;
        reloaded.mailbox.SetFileName(folder + "emails.vimlo");
        reloaded.mailbox.Load();
        reloaded.users.SetFileName(folder + "userlist.vimlo");
        reloaded.users.Load();
        if (kept > 0)
            QCOMPARE(reloaded.mailbox.GetAt(0)->GetBody(), std::string("VIMLO: sol \r\n"));
        // The unknown sender's new profile was saved with the mail.
        QVERIFY(reloaded.users.FindIdByEmail("anna@vimlo.test") >= 0);
    }
    else
        QVERIFY(!QFile::exists(QString::fromStdString(folder + "emails.vimlo")));
}

void ReceiveWorkerTest::lostQuitReply_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QByteArray>("sideFileBefore");
    QTest::addColumn<int>("stored");               // e-mails in the mailbox after both
    QTest::addColumn<QByteArray>("sideFileAfter"); // its lines for other accounts, then bjorn's

    const QStringList ids{"00000001a", "00000002b"};
    // The connection breaks where the server's answer to QUIT should come:
    // the server keeps both messages.
    const QStringList firstFetch = Login(2) + Pop3Uidl(ids) + Retrieve(1, "VIMLO: sol ") +
                                   Retrieve(2, "VIMLO: hus ") + Deleted({1, 2}) +
                                   QStringList{"C: QUIT", "X:"};
    // The account as the side file names it: by the server's host.
    const QByteArray account = "127.0.0.1\tbjorn\t";

    QTest::newRow("kept messages deleted, not stored again")
        << firstFetch << Login(2) + Pop3Uidl(ids) + Deleted({1, 2}) + kQuit << QByteArray() << 2
        << QByteArray();
    QTest::newRow("a new message beside them is taken")
        << firstFetch
        << Login(3) + Pop3Uidl(ids + QStringList{"00000003c"}) + Retrieve(3, "VIMLO: bil ") +
               Deleted({1, 2, 3}) + kQuit
        << QByteArray() << 3 << QByteArray();
    QTest::newRow("a refused deletion keeps its id")
        << firstFetch
        << Login(2) + Pop3Uidl(ids) + QStringList{"C: DELE 1", "S: -ERR locked", "C: DELE 2", "S: +OK"} +
               kQuit
        << QByteArray() << 2 << account + "00000001a\n";
    QTest::newRow("damaged side file taken as empty, other accounts kept")
        << firstFetch << Login(2) + Pop3Uidl(ids) + Deleted({1, 2}) + kQuit
        << QByteArray("\0\xff garbage\n", 11) + "other.test\tcarl\tX1\n" + account + "\n" + account + "cut"
        << 2 << QByteArray("other.test\tcarl\tX1\n");
    // Without unique ids nothing can be recognised: stored again, as always.
    QTest::newRow("server without UIDL")
        << Login(2) + kNoUidl + Retrieve(1, "VIMLO: sol ") + Retrieve(2, "VIMLO: hus ") + Deleted({1, 2}) +
               QStringList{"C: QUIT", "X:"}
        << BothTaken() + Deleted({1, 2}) + kQuit << QByteArray() << 4 << QByteArray();
}

void ReceiveWorkerTest::lostQuitReply()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QByteArray, sideFileBefore);
    QFETCH(int, stored);
    QFETCH(QByteArray, sideFileAfter);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const QString sideFile = dir.filePath(QString("emails.vimlo") + kPendingDeletionsSuffix);

    // The server text names the first peer's port (PORT in the fixtures); the
    // second peer is reached through the same text.
    ScriptedServer firstPeer(first);
    const QByteArray port = QByteArray::number(firstPeer.Port());
    if (!sideFileBefore.isEmpty())
    {
        QFile file(sideFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(sideFileBefore).replace("PORT", port));
    }
    QStringList shown;
    {
        CStores stores;
        UseFolder(stores, folder);
        QList<int> posted;
        const ReceiveJob job = MakeJob(stores, "pop3://127.0.0.1:" + port.toStdString(), "bjorn-pass");
        QCOMPARE(RunFetch(stores, job, posted, shown), 0);
        QCOMPARE(firstPeer.Finish(), QStringList());
    }
    QCOMPARE(shown, QStringList()); // nothing went wrong that the child could tell
    QCOMPARE(StoredCount(folder), 2);

    ScriptedServer secondPeer(second);
    {
        CStores stores;
        UseFolder(stores, folder);
        stores.mailbox.Load();
        QList<int> posted;
        ReceiveJob job = MakeJob(stores, "pop3://127.0.0.1:" + port.toStdString(), "bjorn-pass");
        // The second peer has a port of its own; the account stays the same.
        const unsigned secondPort = secondPeer.Port();
        job.makeClient = [secondPort](const ReceiveJob& j)
        {
            auto client = std::make_unique<CPop3Client>(j.server, j.login, j.password);
            client->SetSocketFactory(
                RedirectFactory(platform::TcpSocketFactory(std::chrono::seconds(10)), secondPort));
            return client;
        };
        QCOMPARE(RunFetch(stores, job, posted, shown), 0);
        QCOMPARE(secondPeer.Finish(), QStringList());
    }
    QCOMPARE(StoredCount(folder), stored);

    QFile file(sideFile);
    QByteArray after;
    if (file.open(QIODevice::ReadOnly))
        after = file.readAll();
    QCOMPARE(after, QByteArray(sideFileAfter).replace("PORT", port));
}

// Each row: the server text the ids were kept under, another text, and
// whether both name the same account.
void ReceiveWorkerTest::idsFollowTheAccount_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("typed by hand, then the provider's ready text") << "pop.gmail.com:995"
                                                                   << "pop3s://pop.gmail.com" << true;
    QTest::newRow("capitals, a slash") << "pop3s://pop.gmail.com"
                                       << "POP3S://Pop.Gmail.COM/" << true;
    QTest::newRow("STLS on port 110 instead") << "pop3s://pop.gmail.com"
                                              << "pop3+stls://pop.gmail.com" << true;
    QTest::newRow("another host") << "pop3s://pop.gmail.com"
                                  << "pop3s://pop.mail.yahoo.com" << false;
}

void ReceiveWorkerTest::idsFollowTheAccount()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QString("emails.vimlo") + kPendingDeletionsSuffix).toStdString();
    const std::set<std::string> ids{"id1", "id2"};
    QVERIFY(PendingDeletions(path, first.toStdString(), "bjorn").Save(ids));
    QCOMPARE(PendingDeletions(path, second.toStdString(), "bjorn").Load() == ids, same);
    QVERIFY(PendingDeletions(path, second.toStdString(), "anna").Load().empty());

    // Ids an earlier version kept under the whole server text are read all
    // the same under that text, and kept by the host from its next save on,
    // when the other text finds them too; other accounts' lines stay.
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << first.toStdString() << "\tbjorn\tid1\n"
             << first.toStdString() << "\tbjorn\tid2\n"
             << "other.test\tcarl\tX1\n";
    }
    const PendingDeletions byFirst(path, first.toStdString(), "bjorn");
    QCOMPARE(byFirst.Load(), ids);
    QVERIFY(byFirst.Save({"id1", "id3"}));
    QCOMPARE(byFirst.Load(), (std::set<std::string>{"id1", "id3"}));
    QCOMPARE(PendingDeletions(path, second.toStdString(), "bjorn").Load() ==
                 std::set<std::string>({"id1", "id3"}),
             same);
    QCOMPARE(PendingDeletions(path, "other.test", "carl").Load(), std::set<std::string>{"X1"});
}

// Ids written as about to be stored count once their e-mail is on disk, and
// only then; other accounts' rows of both forms stay, and a file of the
// earlier form reads as before.
void ReceiveWorkerTest::idsAboutToBeStored()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QString("emails.vimlo") + kPendingDeletionsSuffix).toStdString();
    const PendingDeletions bjorn(path, "pop3s://mail.vimlo.test", "bjorn");
    const PendingDeletions anna(path, "pop3s://mail.vimlo.test", "anna");
    QVERIFY(anna.Save({"a1"}, {{"a2", 7}}));
    QVERIFY(bjorn.Save({"id1"}, {{"id2", 41}, {"id3", 42}}));
    const IsStoredEmail only41 = [](std::uint32_t id) { return id == 41; };
    bool storing = false;
    QCOMPARE(bjorn.Load(only41, &storing), (std::set<std::string>{"id1", "id2"}));
    QVERIFY(storing);
    QCOMPARE(bjorn.Load(), std::set<std::string>{"id1"});
    QCOMPARE(anna.Load([](std::uint32_t id) { return id == 7; }), (std::set<std::string>{"a1", "a2"}));

    // Saved plainly, the rows about to be stored are gone; anna's stay.
    QVERIFY(bjorn.Save({"id1", "id2"}));
    QCOMPARE(bjorn.Load(only41, &storing), (std::set<std::string>{"id1", "id2"}));
    QVERIFY(!storing);
    QCOMPARE(anna.Load([](std::uint32_t id) { return id == 7; }), (std::set<std::string>{"a1", "a2"}));

    // Damaged rows of the new form are dropped, not read as ids.
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << "mail.vimlo.test\tbjorn\tid1\n"
             << "mail.vimlo.test\tbjorn\tid2\tx\n"
             << "mail.vimlo.test\tbjorn\tid3\t0\n"
             << "mail.vimlo.test\tbjorn\tid4\t5\t6\n";
    }
    QCOMPARE(bjorn.Load([](std::uint32_t) { return true; }), std::set<std::string>{"id1"});
}

void ReceiveWorkerTest::largeMessageOnRealServer()
{
    QString missing;
    const std::optional<MailServerInfo> info = ReadyMailServers({"POP3_PORT"}, missing);
    QVERIFY2(info, qPrintable(missing));
    QVERIFY(RunMailServerScript({"reset"}));
    const QString maildir = info->Value("MAILDIR_BASE") + "/bjorn";
    struct stat owner
    {
    };
    QVERIFY(::stat(QFile::encodeName(maildir).constData(), &owner) == 0);

    // Straight into the Maildir, in this order: small, 33 MiB, small.
    // The large one with CR LF line ends, so that its size on the server is
    // its size on disk.
    const QByteArray line = QByteArray(76, 'x') + "\r\n";
    const QList<QByteArray> messages = {
        "From: anna@vimlo.test\nTo: <bjorn@vimlo.test>\nDate: Mon, 1 Jan 2024 10:00:00 +0000\n"
        "Subject: Vimlo mail\n\nVIMLO: sol \n",
        "From: Carl <carl@vimlo.test>\r\nTo: <bjorn@vimlo.test>\r\nDate: Mon, 1 Jan 2024 10:01:00 +0000\r\n"
        "Subject: photos\r\n\r\n" +
            line.repeated(33 * 1024 * 1024 / line.size() + 1),
        "From: anna@vimlo.test\nTo: <bjorn@vimlo.test>\nDate: Mon, 1 Jan 2024 10:02:00 +0000\n"
        "Subject: Vimlo mail\n\nVIMLO: hus \n"};
    for (int i = 0; i < messages.size(); ++i)
    {
        const QString name = QStringLiteral("%1.vimloworker%2.%3").arg(1700000001 + i).arg(getpid()).arg(i);
        const QString temporary = maildir + "/tmp/" + name;
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(messages[i]);
        file.close();
        QVERIFY(::chown(QFile::encodeName(temporary).constData(), owner.st_uid, owner.st_gid) == 0);
        QVERIFY(QFile::rename(temporary, maildir + "/new/" + name));
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string server = "pop3://127.0.0.1:" + info->Value("POP3_PORT").toStdString();
    // Twice: the large message stays behind each time and is told about each
    // time, and the small ones are filed once.
    for (int round = 0; round < 2; ++round)
    {
        CStores stores;
        UseFolder(stores, folder);
        if (round > 0)
            stores.mailbox.Load();
        QList<int> posted;
        QStringList shown;
        const ReceiveJob job = MakeJob(stores, server, info->passwords.value("bjorn").toStdString());
        QCOMPARE(RunFetch(stores, job, posted, shown), 0);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].endsWith("\nFra carl@vimlo.test, 33,0 MB"), qPrintable(shown[0]));
        QCOMPARE(stores.mailbox.GetCount(), 2);
        QCOMPARE(stores.mailbox.GetAt(0)->GetBody(), std::string("VIMLO: sol \r\n"));
        QCOMPARE(stores.mailbox.GetAt(1)->GetBody(), std::string("VIMLO: hus \r\n"));
    }
    QCOMPARE(QDir(maildir + "/new").entryList(QDir::Files).size() +
                 QDir(maildir + "/cur").entryList(QDir::Files).size(),
             1);
    QVERIFY(RunMailServerScript({"reset"}));
}

// Each row: the From lines of the messages fetched in one go (a null text:
// no From line), whether mail from strangers is held (Anna is Bjorn's
// friend), the profiles the fetch adds to Bjorn and Anna, the sender each
// e-mail is filed under (empty: unknown), and the senders of the e-mails held
// for an adult. Mail without a usable sender address is always held.
void ReceiveWorkerTest::senderProfiles_data()
{
    QTest::addColumn<QStringList>("fromLines");
    QTest::addColumn<bool>("holding");
    QTest::addColumn<QStringList>("newProfiles");
    QTest::addColumn<QStringList>("filedFrom");
    QTest::addColumn<QStringList>("heldFrom");

    const QString at = "@vimlo.test";
    const QString longest = QString(254 - at.size(), 'c') + at;
    const QString tooLong = QString(255 - at.size(), 'c') + at;
    QTest::newRow("no From line") << QStringList{QString()} << false << QStringList() << QStringList()
                                  << QStringList{""};
    QTest::newRow("malformed") << QStringList{"From: <<"} << false << QStringList() << QStringList()
                               << QStringList{""};
    QTest::newRow("known address in other letter case")
        << QStringList{"From: ANNA@Vimlo.Test"} << false << QStringList() << QStringList{"ANNA@Vimlo.Test"}
        << QStringList();
    QTest::newRow("From line of 10,000 characters")
        << QStringList{"From: " + QString(10000 - 6 - at.size(), 'x') + at} << false << QStringList()
        << QStringList() << QStringList{""};
    QTest::newRow("address of 255 characters")
        << QStringList{"From: " + tooLong} << false << QStringList() << QStringList() << QStringList{""};
    QTest::newRow("address of 254 characters")
        << QStringList{"From: " + longest} << false << QStringList{longest} << QStringList{longest}
        << QStringList();
    QTest::newRow("new sender") << QStringList{"From: carl@vimlo.test"} << false
                                << QStringList{"carl@vimlo.test"} << QStringList{"carl@vimlo.test"}
                                << QStringList();
    QTest::newRow("new sender twice, in two letter cases")
        << QStringList{"From: carl@vimlo.test", "From: Carl@VIMLO.test"} << false
        << QStringList{"carl@vimlo.test"} << QStringList{"carl@vimlo.test", "Carl@VIMLO.test"}
        << QStringList();
    QTest::newRow("display name with Norwegian letters")
        << QStringList{QString::fromUtf8("From: Åse Ødegård <ase@vimlo.test>")} << false
        << QStringList{"ase@vimlo.test"} << QStringList{"ase@vimlo.test"} << QStringList();
    QTest::newRow("holding: a friend, a stranger, none, a friend in capitals")
        << QStringList{"From: anna@vimlo.test", "From: Carl <carl@vimlo.test>", QString(),
                       "From: Anna <ANNA@VIMLO.TEST>"}
        << true << QStringList() << QStringList{"anna@vimlo.test", "ANNA@VIMLO.TEST"}
        << QStringList{"carl@vimlo.test", ""};
    QTest::newRow("holding: the reader's own address")
        << QStringList{"From: bjorn@vimlo.test"} << true << QStringList() << QStringList()
        << QStringList{"bjorn@vimlo.test"};
}

void ReceiveWorkerTest::senderProfiles()
{
    QFETCH(QStringList, fromLines);
    QFETCH(bool, holding);
    QFETCH(QStringList, newProfiles);
    QFETCH(QStringList, filedFrom);
    QFETCH(QStringList, heldFrom);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    CStores stores;
    stores.session.SetFileName(folder + "configuration.vimlo");
    stores.users.SetFileName(folder + "userlist.vimlo");
    stores.mailbox.SetFileName(folder + "emails.vimlo");
    AddFamilyUser(stores.users, "Bjorn", "bjorn@vimlo.test", true);
    AddFamilyUser(stores.users, "Anna", "anna@vimlo.test", false);

    QStringList script = Login(static_cast<int>(fromLines.size())) + kNoUidl;
    for (int i = 0; i < fromLines.size(); ++i)
        script += RetrieveFrom(i + 1, fromLines[i]);
    for (int i = 0; i < fromLines.size(); ++i)
        script += QStringList{QStringLiteral("C: DELE %1").arg(i + 1), "S: +OK"};
    script += QStringList{"C: QUIT", "S: +OK"};
    ScriptedServer server(script);
    ReceiveJob job = MakeJob(stores, "pop3://127.0.0.1:" + std::to_string(server.Port()), "bjorn-pass");
    job.holdStrangers = holding;
    job.friends = {"anna@vimlo.test"};
    QStringList shown;
    QList<int> posted;
    QCOMPARE(RunFetch(stores, job, posted, shown), 0);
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
    // Every message once, in the server's order, in the mailbox or held,
    // each with an id of its own.
    reloaded.held.Load();
    QStringList filed;
    QStringList held;
    std::set<std::uint32_t> ids;
    std::vector<std::pair<std::uint32_t, std::string>> bodies;
    for (int i = 0; i < reloaded.mailbox.GetCount(); ++i)
    {
        const CEmail* email = reloaded.mailbox.GetAt(i);
        QCOMPARE(email->GetTo(), std::string("bjorn@vimlo.test"));
        filed << QString::fromLatin1(email->GetFrom().c_str());
        ids.insert(email->GetId());
        bodies.emplace_back(email->GetId(), email->GetBody());
    }
    for (int i = 0; i < reloaded.held.GetCount(); ++i)
    {
        const CEmail* email = reloaded.held.GetAt(i);
        QCOMPARE(email->GetTo(), std::string("bjorn@vimlo.test"));
        QVERIFY(!email->IsRead());
        held << QString::fromLatin1(email->GetFrom().c_str());
        ids.insert(email->GetId());
        bodies.emplace_back(email->GetId(), email->GetBody());
    }
    QCOMPARE(filed, filedFrom);
    QCOMPARE(held, heldFrom);
    QCOMPARE(ids.size(), std::size_t(fromLines.size()));
    std::sort(bodies.begin(), bodies.end());
    for (std::size_t i = 0; i < bodies.size(); ++i)
        QCOMPARE(bodies[i].second, "VIMLO: sol " + std::to_string(i + 1) + "\r\n");
}

// The two halves of the hand-off: the worker marks the deletions and then
// waits, saying nothing more to the server, until the window thread has
// applied the result and tried to save it; only then does it say QUIT, or
// RSET and QUIT when the mailbox could not be saved.
// The same when the message waits for an adult: its file beside the mailbox
// is saved before QUIT, and one that cannot be saved takes the deletion back.
void ReceiveWorkerTest::serverWaitsForTheWindowThread_data()
{
    QTest::addColumn<bool>("mailboxWritable");
    QTest::addColumn<bool>("held");          // the sender is no friend of the reader's
    QTest::addColumn<QStringList>("ending"); // the client's last lines
    QTest::newRow("saved: QUIT") << true << false << QStringList{"DELE 1", "QUIT"};
    QTest::newRow("not saved: RSET, then QUIT") << false << false << QStringList{"DELE 1", "RSET", "QUIT"};
    QTest::newRow("held and saved: QUIT") << true << true << QStringList{"DELE 1", "QUIT"};
    QTest::newRow("held, not saved: RSET, then QUIT")
        << false << true << QStringList{"DELE 1", "RSET", "QUIT"};
}

void ReceiveWorkerTest::serverWaitsForTheWindowThread()
{
    using namespace std::chrono_literals;
    QFETCH(bool, mailboxWritable);
    QFETCH(bool, held);
    QFETCH(QStringList, ending);
    TricklePeer peer({{"", "+OK ready\r\n"},
                      {"CAPA", "-ERR Unknown command\r\n"},
                      {"USER", "+OK\r\n"},
                      {"PASS", "+OK\r\n"},
                      {"STAT", "+OK 1 200\r\n"},
                      {"UIDL", "-ERR Unknown command\r\n"},
                      {"RETR 1", "+OK\r\nFrom: anna@vimlo.test\r\n\r\nVIMLO: sol \r\n.\r\n"},
                      {"DELE 1", "+OK\r\n"},
                      {mailboxWritable ? "QUIT" : "RSET", "+OK\r\n"},
                      {"QUIT", "+OK\r\n"}},
                     "", 100ms);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    CStores stores;
    UseFolder(stores, folder, mailboxWritable);
    ReceiveJob job = MakeJob(stores, "pop3://127.0.0.1:" + std::to_string(peer.Port()), "bjorn-pass");
    job.holdStrangers = true;
    if (!held)
        job.friends = {"anna@vimlo.test"};
    QList<int> posted;
    CReceiveWorker worker(stores);
    worker.Start(job, [&posted](int code) { posted << code; });
    const auto lines = [&peer]
    {
        QStringList all;
        for (const std::string& line : peer.ClientLines())
            all << QString::fromStdString(line);
        return all;
    };

    QVERIFY(worker.WaitForHandOver(CReceiveChannel::Clock::now() + 20s));
    // The worker holds on: the deletion is marked, nothing after it is said.
    QTRY_COMPARE(lines().size(), 7);
    QTest::qWait(500);
    QCOMPARE(lines().last(), QString("DELE 1"));
    QVERIFY(!QFile::exists(QString::fromStdString(folder + "emails.vimlo")));
    QVERIFY(!QFile::exists(QString::fromStdString(folder + "emails.vimlo.held")));

    QVERIFY(worker.HandOver());
    QCOMPARE(worker.Taken(), 1);
    QVERIFY(worker.Mail().has_value());
    QVERIFY(worker.Mail()->awaitsAnswer);
    const AppliedMail applied = worker.Applied();
    QCOMPARE(applied.saved, mailboxWritable);
    QCOMPARE(applied.held, held && mailboxWritable ? 1 : 0);
    QCOMPARE(stores.held.GetCount(), applied.held);
    QCOMPARE(QFile::exists(QString::fromStdString(folder + "emails.vimlo")), mailboxWritable);
    worker.Finish();
    QCOMPARE(lines().mid(6), ending);
    QTRY_VERIFY(peer.HungUp());
    QCOMPARE(posted, QList<int>({ReceiveStarted, ReceiveConnected, ReceiveFetched, ReceiveFinished}));
    if (mailboxWritable)
    {
        QCOMPARE(StoredCount(folder), held ? 0 : 1);
        QCOMPARE(HeldCount(folder), held ? 1 : 0);
    }
}

// Each row: five messages fetched in batches of two, the batch whose save
// fails (0: none), the conversation, and how many e-mails are then on disk.
// Each batch is on disk before the next is taken; the server deletes only
// what was saved, also when a later batch cannot be saved.
void ReceiveWorkerTest::batches_data()
{
    QTest::addColumn<int>("failingBatch");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("stored");
    const QStringList ids{"a", "b", "c", "d", "e"};
    const auto taken = [](std::initializer_list<int> numbers)
    {
        QStringList rows;
        for (const int n : numbers)
            rows += Retrieve(n, QStringLiteral("VIMLO: sol %1").arg(n));
        return rows;
    };
    QTest::newRow("all saved, batch by batch")
        << 0
        << Login(5) + Pop3Uidl(ids) + taken({1, 2}) + Deleted({1, 2}) + taken({3, 4}) + Deleted({3, 4}) +
               taken({5}) + Deleted({5}) + kQuit
        << 5;
    QTest::newRow("second batch not saved: the first stays deleted")
        << 2
        << Login(5) + Pop3Uidl(ids) + taken({1, 2}) + Deleted({1, 2}) + taken({3, 4}) + Deleted({3, 4}) +
               QStringList{"C: RSET", "S: +OK"} + Deleted({1, 2}) + kQuit
        << 2;
    QTest::newRow("first batch not saved: nothing deleted")
        << 1
        << Login(5) + Pop3Uidl(ids) + taken({1, 2}) + Deleted({1, 2}) + QStringList{"C: RSET", "S: +OK"} +
               kQuit
        << 0;
}

void ReceiveWorkerTest::batches()
{
    QFETCH(int, failingBatch);
    QFETCH(QStringList, script);
    QFETCH(int, stored);

    ScriptedServer server(script);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    CStores stores;
    UseFolder(stores, folder);
    ReceiveJob job = MakeJob(stores, "pop3://127.0.0.1:" + std::to_string(server.Port()), "bjorn-pass");
    job.batchMessages = 2;
    std::mutex mutex;
    QList<int> posted;
    CReceiveWorker worker(stores);
    worker.Start(job,
                 [&](int code)
                 {
                     std::lock_guard lock(mutex);
                     posted << code;
                 });
    int batch = 0;
    int saved = 0; // e-mails the batches saved so far
    while (worker.WaitForHandOver(CReceiveChannel::Clock::now() + std::chrono::seconds(20)))
    {
        // What the batches before handed over is on disk while the worker
        // waits with the next.
        QCOMPARE(StoredCount(folder), saved);
        ++batch;
        platform::FailSavesAt(batch == failingBatch ? platform::SaveStep::Rename : platform::SaveStep::None);
        const bool handedOver = worker.HandOver();
        platform::FailSavesAt(platform::SaveStep::None);
        if (!handedOver)
            break;
        if (worker.Applied().saved)
            saved = std::min(2 * batch, 5);
    }
    const std::vector<std::string> boxes = worker.Finish();
    QCOMPARE(server.Finish(), QStringList());
    QCOMPARE(StoredCount(folder), stored);
    // The adult hears that the mail was not saved, and nothing else.
    const bool toldNotSaved =
        std::any_of(boxes.begin(), boxes.end(),
                    [](const std::string& box) { return box.find(kMailNotSaved) != std::string::npos; });
    QCOMPARE(toldNotSaved, failingBatch != 0);
    QCOMPARE(boxes.empty(), failingBatch == 0);
    std::lock_guard lock(mutex);
    QCOMPARE(posted.count(ReceiveFetched), failingBatch != 0 ? failingBatch : 3);
    // The ids of what is stored are kept until the server confirms QUIT;
    // after it, none is left.
    QVERIFY(PendingDeletions(job.pendingDeletionsFile, job.server, job.login).Load().empty());
}

QTEST_GUILESS_MAIN(ReceiveWorkerTest)
#include "ReceiveWorkerTest.moc"
