// The receive worker on IMAP accounts. Against the real Dovecot, through
// imaps:// and imap+starttls://: the mail stays on the server marked \Seen
// (or moves into the folder "Vimlo", INBOX left empty), and a later fetch
// takes only what came since. Against scripted peers: a connection that breaks
// after LOGIN, after SELECT, inside a FETCH literal, before STORE or LOGOUT
// loses and duplicates nothing over the next fetch; a new UIDVALIDITY, or a
// side file that lost its UIDs, finds the stored messages by Message-ID; a
// mailbox that cannot be saved leaves the server untold. vimlo-mail reads an
// IMAP INBOX without changing it.

#include "mail/ImapReceive.h"
#include "mail/ImapClient.h"
#include "mail/PendingDeletions.h"
#include "mail/ReceiveThread.h"
#include "model/Stores.h"

#include "common/MailServerInfo.h"
#include "common/Maildir.h"
#include "mail/ReceiveRun.h"
#include "mail/ScriptedServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{

// Message n; its Message-ID and its body name it.
QByteArray Mail(int n)
{
    return QStringLiteral("From: anna@vimlo.test\r\nTo: <bjorn@vimlo.test>\r\n"
                          "Date: Mon, 1 Jan 2024 10:0%1:00 +0000\r\nMessage-ID: <%1@vimlo.test>\r\n\r\n"
                          "VIMLO: sol %1\r\n")
        .arg(n)
        .toLatin1();
}

std::string Body(int n)
{
    return "VIMLO: sol " + std::to_string(n) + "\r\n";
}

// A message in a scripted INBOX: its UID and which Mail() it is.
struct Boxed
{
    uint uid;
    int mail;
};

// An IMAP conversation as the worker holds it, tag by tag.
class Script
{
  public:
    QStringList rows;

    Script& Login() { return LoginWith("IMAP4rev1 UIDPLUS MOVE"); }
    // Logged in, the server then telling `capabilities`.
    Script& LoginWith(const QString& capabilities)
    {
        rows << "S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready";
        return Exchange("LOGIN \"bjorn\" ***", {}, "OK [CAPABILITY " + capabilities + "] Logged in");
    }
    // The personal namespace under `prefix`, as Courier-IMAP answers.
    Script& Namespace(const QString& prefix)
    {
        return Exchange("NAMESPACE", {"* NAMESPACE ((\"" + prefix + "\" \".\")) NIL ((\"#shared.\" \".\"))"},
                        "OK NAMESPACE completed");
    }
    // Into `folder` without MOVE: made (or refused), marked, copied (or
    // refused), marked deleted and expunged.
    Script& CopyInto(const QString& folder, const QString& set, bool created, bool copied)
    {
        Exchange("CREATE \"" + folder + "\"", {},
                 created ? "OK Create completed" : "NO Invalid mailbox name");
        Store(set);
        if (!copied)
            return Exchange("UID COPY " + set + " \"" + folder + "\"", {},
                            "NO [TRYCREATE] Mailbox does not exist");
        Exchange("UID COPY " + set + " \"" + folder + "\"", {}, "OK Copy completed");
        Exchange("UID STORE " + set + " +FLAGS.SILENT (\\Deleted)", {}, "OK Store completed");
        return Exchange("UID EXPUNGE " + set, {}, "OK Expunge completed");
    }
    Script& Select(uint validity, int exists)
    {
        return Exchange("SELECT INBOX",
                        {QStringLiteral("* %1 EXISTS").arg(exists),
                         QStringLiteral("* OK [UIDVALIDITY %1] UIDs valid").arg(validity)},
                        "OK [READ-WRITE] Select completed");
    }
    // As servers do, "n:*" names the last message even below n.
    Script& List(uint from, const QList<Boxed>& box)
    {
        QStringList answer;
        for (int i = 0; i < box.size(); ++i)
            if (box[i].uid >= from || i + 1 == box.size())
                answer << QStringLiteral("* %1 FETCH (UID %2 RFC822.SIZE %3)")
                              .arg(i + 1)
                              .arg(box[i].uid)
                              .arg(Mail(box[i].mail).size());
        return Exchange(QStringLiteral("UID FETCH %1:* (UID RFC822.SIZE)").arg(from), answer,
                        "OK Fetch completed");
    }
    Script& Headers(const QString& set, const QList<Boxed>& box)
    {
        QStringList answer;
        for (int i = 0; i < box.size(); ++i)
        {
            const QByteArray header = Mail(box[i].mail).left(Mail(box[i].mail).indexOf("\r\n\r\n") + 4);
            answer << QStringLiteral("* %1 FETCH (UID %2 BODY[HEADER] {%3}")
                          .arg(i + 1)
                          .arg(box[i].uid)
                          .arg(header.size())
                   << Lines(header) << ")";
        }
        return Exchange("UID FETCH " + set + " (UID BODY.PEEK[HEADER])", answer, "OK Fetch completed");
    }
    // The messages at `positions` of the box in one command, answered with
    // those at `answered` (all when empty); with `cut`, the line drops after
    // the first line of the last one's literal.
    Script& Fetch(const QList<Boxed>& box, const QList<int>& positions, QList<int> answered = {},
                  bool cut = false)
    {
        std::vector<std::uint32_t> uids;
        for (const int i : positions)
            uids.push_back(box[i].uid);
        Command("UID FETCH " + QString::fromStdString(ImapUidSet(uids)) + " (UID BODY.PEEK[])");
        if (answered.isEmpty())
            answered = positions;
        for (const int i : answered)
        {
            const QByteArray text = Mail(box[i].mail);
            rows << QStringLiteral("S: * %1 FETCH (UID %2 BODY[] {%3}")
                        .arg(i + 1)
                        .arg(box[i].uid)
                        .arg(text.size());
            if (cut && i == answered.last())
            {
                rows << "S: " + Lines(text).first() << "X:";
                return *this;
            }
            for (const QString& line : Lines(text))
                rows << "S: " + line;
            rows << "S: )";
        }
        rows << QStringLiteral("S: A%1 OK Fetch completed").arg(m_tag);
        return *this;
    }
    Script& Store(const QString& set)
    {
        return Exchange("UID STORE " + set + " +FLAGS.SILENT (\\Seen)", {}, "OK Store completed");
    }
    // Into the folder "Vimlo": made (or there already), the messages marked and moved.
    Script& Create(bool there)
    {
        return Exchange("CREATE \"Vimlo\"", {},
                        there ? "NO [ALREADYEXISTS] Mailbox exists" : "OK Create completed");
    }
    Script& Move(const QString& set)
    {
        return Exchange("UID MOVE " + set + " \"Vimlo\"", {}, "OK Move completed");
    }
    Script& Logout() { return Exchange("LOGOUT", {"* BYE Logging out"}, "OK Logout completed"); }
    // The client's next command, refused.
    Script& Refuse(const QString& command) { return Exchange(command, {}, "NO Cannot do that now"); }
    // The client's next command, then the line drops.
    Script& DropAt(const QString& command)
    {
        Command(command);
        rows << "X:";
        return *this;
    }
    Script& Drop()
    {
        rows << "X:";
        return *this;
    }

  private:
    void Command(const QString& command) { rows << QStringLiteral("C: A%1 ").arg(++m_tag) + command; }
    Script& Exchange(const QString& command, const QStringList& untagged, const QString& status)
    {
        Command(command);
        for (const QString& line : untagged)
            rows << "S: " + line;
        rows << QStringLiteral("S: A%1 ").arg(m_tag) + status;
        return *this;
    }
    static QStringList Lines(const QByteArray& text)
    {
        QStringList lines;
        for (const QByteArray& line : text.split('\n'))
            if (!line.isEmpty())
                lines << QString::fromLatin1(line.chopped(1));
        return lines;
    }
    int m_tag = 0;
};

// The whole fetch of every message from `from` on, marked once saved with
// those stored before but never marked (`unmarked`).
QStringList FetchAll(uint validity, const QList<Boxed>& box, uint from,
                     const std::vector<std::uint32_t>& unmarked = {})
{
    Script script;
    script.Login().Select(validity, static_cast<int>(box.size())).List(from, box);
    std::vector<std::uint32_t> taken;
    QList<int> positions;
    for (int i = 0; i < box.size(); ++i)
        if (box[i].uid >= from)
        {
            positions << i;
            taken.push_back(box[i].uid);
        }
    if (!taken.empty())
        script.Fetch(box, positions);
    taken.insert(taken.end(), unmarked.begin(), unmarked.end());
    if (!taken.empty())
        script.Store(QString::fromStdString(ImapUidSet(taken)));
    return script.Logout().rows;
}

// `peerPort`: a scripted peer's port, reached whatever the server text says.
ReceiveJob MakeImapJob(CStores& stores, const std::string& server, const std::string& password,
                       unsigned peerPort = 0)
{
    ReceiveJob job;
    job.server = server;
    job.login = "bjorn";
    job.password = password;
    job.to = "bjorn@vimlo.test";
    job.language = "Norsk";
    job.pendingDeletionsFile = stores.mailbox.GetFileName() + kPendingDeletionsSuffix;
    job.imapMemoryFile = stores.mailbox.GetFileName() + kImapMemorySuffix;
    if (peerPort != 0)
        job.makeImapClient = [peerPort](const ReceiveJob& j)
        {
            auto client = std::make_unique<CImapClient>(j.server, j.login, j.password);
            client->SetSocketFactory(RedirectFactory(PretendTlsFactory(5, 5s, nullptr), peerPort));
            return client;
        };
    return job;
}

// One fetch from a scripted peer into the stores of `folder`; the faults the
// peer found, and the bodies the mailbox then holds.
QStringList FetchFromScript(const QStringList& script, const std::string& folder,
                            std::vector<std::string>& bodies, QStringList& shown, bool mailboxWritable = true,
                            bool moveToVimlo = false)
{
    ScriptedServer server(script);
    CStores stores;
    UseFolder(stores, folder, mailboxWritable);
    if (QFile::exists(QString::fromStdString(folder + "emails.vimlo")))
        stores.mailbox.Load();
    QList<int> posted;
    // The same account each time, wherever the peer listens.
    ReceiveJob job = MakeImapJob(stores, "imaps://127.0.0.1", "bjorn-pass", server.Port());
    job.moveToVimloFolder = moveToVimlo;
    if (RunFetch(stores, job, posted, shown) != 0)
        return {"worker did not return 0"};
    bodies.clear();
    for (int i = 0; i < stores.mailbox.GetCount(); ++i)
        bodies.push_back(stores.mailbox.GetAt(i)->GetBody());
    return server.Finish();
}

// The faults of the last conversation, for the failure message.
QString g_faults;
bool NoFaults(const QStringList& faults)
{
    g_faults = faults.join("; ");
    return faults.isEmpty();
}

std::vector<std::string> Bodies(std::initializer_list<int> numbers)
{
    std::vector<std::string> bodies;
    for (const int n : numbers)
        bodies.push_back(Body(n));
    return bodies;
}

} // namespace

class ImapReceiveTest : public QObject
{
    Q_OBJECT

  private slots:
    void brokenConnection_data();
    void brokenConnection();
    void storedFoundAgain_data();
    void storedFoundAgain();
    void messageNotGivenStaysAndIsTold();
    void moveBrokenOffIsDoneNextTime();
    void moveUnderThePersonalNamespace_data();
    void moveUnderThePersonalNamespace();
    void unsavedMailboxLeavesServerUntold();
    void realServer_data();
    void realServer();
};

// Each row: the first fetch's conversation, breaking somewhere; what it
// stored; the UID the next fetch lists from, and the UIDs it stored that the
// server was never told about. The next fetch then takes the rest and marks
// those too, and the mailbox holds both messages once.
void ImapReceiveTest::brokenConnection_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<int>("storedFirst");
    QTest::addColumn<uint>("nextFrom");
    QTest::addColumn<std::vector<std::uint32_t>>("unmarked");

    const QList<Boxed> box{{1, 1}, {2, 2}};
    const std::vector<std::uint32_t> none;
    QTest::newRow("after LOGIN") << Script().Login().Drop().rows << 0 << 1u << none;
    QTest::newRow("after SELECT") << Script().Login().Select(7, 2).Drop().rows << 0 << 1u << none;
    QTest::newRow("inside a FETCH literal")
        << Script().Login().Select(7, 2).List(1, box).Fetch(box, {0, 1}, {}, true).rows << 1 << 2u
        << std::vector<std::uint32_t>{1};
    QTest::newRow("before STORE") << Script()
                                         .Login()
                                         .Select(7, 2)
                                         .List(1, box)
                                         .Fetch(box, {0, 1})
                                         .DropAt("UID STORE 1:2 +FLAGS.SILENT (\\Seen)")
                                         .rows
                                  << 2 << 3u << std::vector<std::uint32_t>{1, 2};
    QTest::newRow("STORE refused") << Script()
                                          .Login()
                                          .Select(7, 2)
                                          .List(1, box)
                                          .Fetch(box, {0, 1})
                                          .Refuse("UID STORE 1:2 +FLAGS.SILENT (\\Seen)")
                                          .Logout()
                                          .rows
                                   << 2 << 3u << std::vector<std::uint32_t>{1, 2};
    QTest::newRow("before LOGOUT")
        << Script().Login().Select(7, 2).List(1, box).Fetch(box, {0, 1}).Store("1:2").DropAt("LOGOUT").rows
        << 2 << 3u << none;
}

void ImapReceiveTest::brokenConnection()
{
    QFETCH(QStringList, first);
    QFETCH(int, storedFirst);
    QFETCH(uint, nextFrom);
    QFETCH(std::vector<std::uint32_t>, unmarked);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    std::vector<std::string> bodies;
    QStringList shown;
    QVERIFY2(NoFaults(FetchFromScript(first, folder, bodies, shown)), qPrintable(g_faults));
    QCOMPARE(int(bodies.size()), storedFirst);
    std::vector<std::string> firstBodies = Bodies({1, 2});
    firstBodies.resize(static_cast<std::size_t>(storedFirst));
    QCOMPARE(bodies, firstBodies);

    // A new worker run: the rest, once.
    shown.clear();
    QVERIFY2(
        NoFaults(FetchFromScript(FetchAll(7, {{1, 1}, {2, 2}}, nextFrom, unmarked), folder, bodies, shown)),
        qPrintable(g_faults));
    QCOMPARE(bodies, Bodies({1, 2}));
    QCOMPARE(shown, QStringList());
    // And again: nothing to take, nothing to mark.
    QVERIFY2(NoFaults(FetchFromScript(FetchAll(7, {{1, 1}, {2, 2}}, 3), folder, bodies, shown)),
             qPrintable(g_faults));
    QCOMPARE(bodies, Bodies({1, 2}));
}

// Each row: the server's UIDVALIDITY at the second fetch, and whether the
// side file lost its line of UIDs (damaged) before it.
void ImapReceiveTest::storedFoundAgain_data()
{
    QTest::addColumn<uint>("validity");
    QTest::addColumn<bool>("uidsLost");
    QTest::newRow("new UIDVALIDITY") << 8u << false;
    QTest::newRow("side file lost its UIDs") << 7u << true;
}

void ImapReceiveTest::storedFoundAgain()
{
    QFETCH(uint, validity);
    QFETCH(bool, uidsLost);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    std::vector<std::string> bodies;
    QStringList shown;
    QVERIFY2(NoFaults(FetchFromScript(FetchAll(7, {{1, 1}, {2, 2}}, 1), folder, bodies, shown)),
             qPrintable(g_faults));
    QCOMPARE(bodies, Bodies({1, 2}));
    const QString sideFile = QString::fromStdString(folder) + "emails.vimlo" + kImapMemorySuffix;
    if (uidsLost)
    {
        QFile file(sideFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray kept;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty() && !line.contains("\tuids\t"))
                kept += line + '\n';
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kept);
    }

    // The same two under new UIDs, and a third: only that one is taken, and
    // all three are marked.
    const QList<Boxed> box{{11, 1}, {12, 2}, {13, 3}};
    Script second;
    second.Login()
        .Select(validity, 3)
        .List(1, box)
        .Headers("11:13", box)
        .Fetch(box, {2})
        .Store("11:13")
        .Logout();
    QVERIFY2(NoFaults(FetchFromScript(second.rows, folder, bodies, shown)), qPrintable(g_faults));
    QCOMPARE(bodies, Bodies({1, 2, 3}));
    QCOMPARE(shown, QStringList());
    // Known by UID again from now on.
    QVERIFY2(NoFaults(FetchFromScript(FetchAll(validity, box, 14), folder, bodies, shown)),
             qPrintable(g_faults));
    QCOMPARE(bodies, Bodies({1, 2, 3}));
}

void ImapReceiveTest::messageNotGivenStaysAndIsTold()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const QList<Boxed> box{{1, 1}, {2, 2}, {3, 3}};
    // The server leaves the second out of its answer: it is told about, by its
    // headers, and the other two are stored and marked.
    Script first;
    first.Login()
        .Select(7, 3)
        .List(1, box)
        .Fetch(box, {0, 1, 2}, {0, 2})
        .Headers("2", {box[1]})
        .Store("1,3")
        .Logout();
    std::vector<std::string> bodies;
    QStringList shown;
    QVERIFY2(NoFaults(FetchFromScript(first.rows, folder, bodies, shown)), qPrintable(g_faults));
    QCOMPARE(bodies, Bodies({1, 3}));
    QCOMPARE(shown, QStringList{QString::fromLatin1(kMessageSkipped) + "\nFra anna@vimlo.test, 1 kB"});
    // Next time it is there: taken alone, from the UID after the last one
    // stored in order; the one stored above it is marked once more.
    Script second;
    second.Login().Select(7, 3).List(2, box).Fetch(box, {1}).Store("2:3").Logout();
    shown.clear();
    QVERIFY2(NoFaults(FetchFromScript(second.rows, folder, bodies, shown)), qPrintable(g_faults));
    QCOMPARE(bodies, Bodies({1, 3, 2}));
    QCOMPARE(shown, QStringList());
}

// Mail to be moved into "Vimlo": a connection that breaks before the move
// leaves the messages in INBOX, and the next fetch moves them without
// storing them again.
void ImapReceiveTest::moveBrokenOffIsDoneNextTime()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const QList<Boxed> box{{1, 1}, {2, 2}};
    Script first;
    first.Login()
        .Select(7, 2)
        .List(1, box)
        .Fetch(box, {0, 1})
        .Create(false)
        .Store("1:2")
        .DropAt("UID MOVE 1:2 \"Vimlo\"");
    std::vector<std::string> bodies;
    QStringList shown;
    QVERIFY2(NoFaults(FetchFromScript(first.rows, folder, bodies, shown, true, true)), qPrintable(g_faults));
    QCOMPARE(bodies, Bodies({1, 2}));

    const QList<Boxed> next{{1, 1}, {2, 2}, {3, 3}};
    Script second;
    second.Login().Select(7, 3).List(1, next).Fetch(next, {2}).Create(true).Store("1:3").Move("1:3").Logout();
    QVERIFY2(NoFaults(FetchFromScript(second.rows, folder, bodies, shown, true, true)), qPrintable(g_faults));
    QCOMPARE(bodies, Bodies({1, 2, 3}));
    QCOMPARE(shown, QStringList());
}

// Each row: fetches in a row from a server like Courier-IMAP, whose
// folders all live under "INBOX.", each one new message more, and after
// each whether the adult is told that moving failed. The folder is named
// under the personal namespace; a move that keeps failing is told once,
// and again only after a move has gone through.
void ImapReceiveTest::moveUnderThePersonalNamespace_data()
{
    QTest::addColumn<QList<QStringList>>("fetches");
    QTest::addColumn<QList<bool>>("told");
    const QString courier = "IMAP4rev1 UIDPLUS NAMESPACE";
    const QList<Boxed> one{{1, 1}};
    const QList<Boxed> two{{1, 1}, {2, 2}};
    const QList<Boxed> three{{1, 1}, {2, 2}, {3, 3}};
    const QList<Boxed> afterMove{{3, 3}, {4, 4}};
    Script first;
    first.LoginWith(courier).Select(7, 1).List(1, one).Fetch(one, {0}).Namespace("INBOX.");
    first.CopyInto("INBOX.Vimlo", "1", true, true).Logout();
    Script second;
    second.LoginWith(courier).Select(7, 1).List(1, {{2, 2}}).Fetch({{2, 2}}, {0}).Namespace("INBOX.");
    second.CopyInto("INBOX.Vimlo", "2", true, true).Logout();
    QTest::newRow("Courier: moved into INBOX.Vimlo")
        << QList<QStringList>{first.rows, second.rows} << QList<bool>{false, false};

    // Without NAMESPACE the folder is asked for at the top, where such a
    // server refuses it: told once, then again after a move went through.
    const QString noNamespace = "IMAP4rev1 UIDPLUS";
    QList<QStringList> refused;
    Script a;
    a.LoginWith(noNamespace)
        .Select(7, 1)
        .List(1, one)
        .Fetch(one, {0})
        .CopyInto("Vimlo", "1", false, false)
        .Logout();
    Script b;
    b.LoginWith(noNamespace)
        .Select(7, 2)
        .List(1, two)
        .Fetch(two, {1})
        .CopyInto("Vimlo", "1:2", false, false)
        .Logout();
    Script c;
    c.LoginWith(noNamespace)
        .Select(7, 3)
        .List(1, three)
        .Fetch(three, {2})
        .CopyInto("Vimlo", "1:3", true, true)
        .Logout();
    Script d;
    d.LoginWith(noNamespace)
        .Select(7, 1)
        .List(1, {{4, 4}})
        .Fetch({{4, 4}}, {0})
        .CopyInto("Vimlo", "4", false, false)
        .Logout();
    QTest::newRow("refused at the top: told once")
        << QList<QStringList>{a.rows, b.rows, c.rows, d.rows} << QList<bool>{true, false, false, true};
}

void ImapReceiveTest::moveUnderThePersonalNamespace()
{
    QFETCH(QList<QStringList>, fetches);
    QFETCH(QList<bool>, told);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    for (int i = 0; i < fetches.size(); ++i)
    {
        std::vector<std::string> bodies;
        QStringList shown;
        QVERIFY2(NoFaults(FetchFromScript(fetches[i], folder, bodies, shown, true, true)),
                 qPrintable(g_faults));
        QCOMPARE(bodies.size(), std::size_t(i + 1));
        QCOMPARE(shown.size(), told[i] ? 1 : 0);
        if (told[i])
        {
            QVERIFY2(shown[0].startsWith(QString::fromLatin1(kMoveToVimloFailed)), qPrintable(shown[0]));
            QVERIFY2(shown[0].endsWith("Could not move the messages"), qPrintable(shown[0]));
        }
    }
}

void ImapReceiveTest::unsavedMailboxLeavesServerUntold()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const QList<Boxed> box{{1, 1}, {2, 2}};
    Script script;
    script.Login().Select(7, 2).List(1, box).Fetch(box, {0, 1}).Logout();
    std::vector<std::string> bodies;
    QStringList shown;
    // No STORE: the peer would count it as a fault.
    QVERIFY2(NoFaults(FetchFromScript(script.rows, folder, bodies, shown, false)), qPrintable(g_faults));
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].startsWith(QString::fromLatin1(kMailNotSaved)));
    QVERIFY(!QFile::exists(QString::fromStdString(folder) + "missing/emails.vimlo" + kImapMemorySuffix));
}

// Each row: how the server text reaches Dovecot, and whether fetched mail
// moves into the folder "Vimlo".
void ImapReceiveTest::realServer_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("portKey");
    QTest::addColumn<bool>("move");
    QTest::newRow("imaps://") << "imaps"
                              << "IMAPS_PORT" << false;
    QTest::newRow("imap+starttls://") << "imap+starttls"
                                      << "IMAP_PORT" << false;
    QTest::newRow("imaps://, moved into Vimlo") << "imaps"
                                                << "IMAPS_PORT" << true;
}

void ImapReceiveTest::realServer()
{
    QFETCH(QString, scheme);
    QFETCH(QString, portKey);
    QFETCH(bool, move);

    QString missing;
    const std::optional<MailServerInfo> info = ReadyMailServers({portKey}, missing);
    QVERIFY2(info, qPrintable(missing));
    QVERIFY(RunMailServerScript({"reset"}));
    const QString maildir = info->Value("MAILDIR_BASE") + "/bjorn";
    struct stat owner
    {
    };
    QVERIFY(::stat(QFile::encodeName(maildir).constData(), &owner) == 0);
    const auto deliver = [&](int n)
    {
        const QString name = QStringLiteral("%1.vimloimap%2.%3").arg(1700000000 + n).arg(getpid()).arg(n);
        const QString temporary = maildir + "/tmp/" + name;
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(Mail(n));
        file.close();
        return ::chown(QFile::encodeName(temporary).constData(), owner.st_uid, owner.st_gid) == 0 &&
               QFile::rename(temporary, maildir + "/new/" + name);
    };

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string server = (scheme + "://127.0.0.1:" + info->Value(portKey)).toStdString();
    // Two messages, then one more, then none: each is stored once.
    const QList<QList<int>> rounds{{1, 2}, {3}, {}};
    int total = 0;
    for (const QList<int>& round : rounds)
    {
        for (const int n : round)
            QVERIFY(deliver(n));
        total += static_cast<int>(round.size());
        CStores stores;
        UseFolder(stores, folder);
        if (QFile::exists(QString::fromStdString(folder + "emails.vimlo")))
            stores.mailbox.Load();
        ReceiveJob job = MakeImapJob(stores, server, info->passwords.value("bjorn").toStdString());
        job.moveToVimloFolder = move;
        QList<int> posted;
        QStringList shown;
        QCOMPARE(RunFetch(stores, job, posted, shown), 0);
        QCOMPARE(shown, QStringList());
        // Dovecot numbers the messages in the order it finds their files.
        std::vector<std::string> bodies;
        for (int i = 0; i < stores.mailbox.GetCount(); ++i)
            bodies.push_back(stores.mailbox.GetAt(i)->GetBody());
        std::sort(bodies.begin(), bodies.end());
        std::vector<std::string> expected;
        for (int n = 1; n <= total; ++n)
            expected.push_back(Body(n));
        QCOMPARE(bodies, expected);

        int seenInInbox = 0;
        int seenInFolder = 0;
        const int inInbox = MaildirCount(maildir, &seenInInbox);
        const int inFolder = MaildirCount(maildir + "/.Vimlo", &seenInFolder);
        QCOMPARE(inInbox, move ? 0 : total);
        QCOMPARE(seenInInbox, inInbox);
        QCOMPARE(inFolder, move ? total : 0);
        QCOMPARE(seenInFolder, inFolder);
    }

    // vimlo-mail prints what INBOX holds and changes nothing.
    QVERIFY(deliver(4));
    QTemporaryFile passwordFile;
    QVERIFY(passwordFile.open());
    passwordFile.write(info->passwords.value("bjorn").toUtf8() + "\n");
    passwordFile.close();
    QProcess tool;
    tool.start(VIMLO_MAIL_TOOL, {"fetch", "--server", QString::fromStdString(server), "--login", "bjorn",
                                 "--password-file", passwordFile.fileName()});
    QVERIFY(tool.waitForFinished(30000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    const QList<QByteArray> printed = tool.readAllStandardOutput().split('\n');
    QCOMPARE(printed.size(), (move ? 1 : total + 1) + 1); // and the empty piece after the last line
    QVERIFY(printed[printed.size() - 2].contains("VIMLO: sol 4"));
    int seen = 0;
    QCOMPARE(MaildirCount(maildir, &seen), move ? 1 : total + 1);
    QCOMPARE(seen, move ? 0 : total);
    QVERIFY(RunMailServerScript({"reset"}));
}

QTEST_GUILESS_MAIN(ImapReceiveTest)
#include "ImapReceiveTest.moc"
