// CImapClient against scripted peers: the login (quoted, as literals, by
// AUTHENTICATE PLAIN where LOGIN is disabled), and the refusals and broken
// replies a real server will not give on demand: NO and BAD on LOGIN, SELECT
// failing, a literal cut short, a message beyond the size limit (dropped, the
// session goes on). Then the UID sets, the message keys and the side file of
// what was fetched, damaged files included.

#include "MailErrorKinds.h"
#include "ScriptedServer.h"
#include "mail/ImapClient.h"
#include "mail/ImapMemory.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace std::chrono_literals;

namespace
{

const QString kGreeting = "S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready";
const QStringList kLogin = {kGreeting, "C: A1 LOGIN \"bjorn\" \"bjorn-pass\"",
                            "S: A1 OK [CAPABILITY IMAP4rev1 UIDPLUS MOVE] Logged in"};
const QStringList kSelect = {"C: A2 SELECT INBOX", "S: * 1 EXISTS", "S: * OK [UIDVALIDITY 7] UIDs valid",
                             "S: * OK [UIDNEXT 5] next", "S: A2 OK [READ-WRITE] Select completed"};
const QStringList kList = {"C: A3 UID FETCH 1:* (UID RFC822.SIZE)", "S: * 1 FETCH (UID 4 RFC822.SIZE 97)",
                           "S: A3 OK Fetch completed"};
const QByteArray kMessage = "From: anna@vimlo.test\r\nTo: <bjorn@vimlo.test>\r\n"
                            "Date: Mon, 1 Jan 24 10:00:00 UTC\r\n\r\nVIMLO: sol \r\n";

// The rows that send `text` as a literal: each of its lines, ended by CR LF.
QStringList LiteralRows(const QByteArray& text)
{
    QStringList rows;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty())
            rows << "S: " + QString::fromLatin1(line.chopped(1));
    return rows;
}

QStringList FetchRows(const QByteArray& text)
{
    return QStringList{"C: A4 UID FETCH 4 (UID BODY.PEEK[])",
                       QStringLiteral("S: * 1 FETCH (UID 4 BODY[] {%1}").arg(text.size())} +
           LiteralRows(text) + QStringList{"S: )", "S: A4 OK Fetch completed"};
}

const QStringList kLogout = {"C: A5 LOGOUT", "S: * BYE Logging out", "S: A5 OK Logout completed"};

// Connect, select, list, fetch and log out, as far as each goes (or log in
// and out alone); the number of steps that succeeded.
int RunSession(CImapClient& client, CInternetMessage& message, bool loginOnly)
{
    if (!client.Connect())
        return 0;
    if (loginOnly)
        return client.Disconnect() ? 5 : 4;
    if (!client.SelectInbox())
        return 1;
    std::vector<ImapMessage> listed;
    if (!client.ListMessages(1, listed) || listed.size() != 1 || listed[0].uid != 4 || listed[0].size != 97)
        return 2;
    if (!client.FetchMessage(4, message))
        return 3;
    return client.Disconnect() ? 5 : 4;
}

} // namespace

class ImapPeerTest : public QObject
{
    Q_OBJECT

  private slots:
    void session_data();
    void session();
    void uidSets_data();
    void uidSets();
    void messageKeys_data();
    void messageKeys();
    void memoryKeepsAccountsApart();
    void memoryOfMessagesAboutToBeStored();
    void memoryFollowsTheAccount_data();
    void memoryFollowsTheAccount();
    void damagedMemory_data();
    void damagedMemory();
};

// Each row: the server's script, the login and password, the steps that
// succeed (see RunSession), and the error the first failing one leaves.
void ImapPeerTest::session_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("loginOnly");
    QTest::addColumn<int>("steps");
    QTest::addColumn<MailErrorKind>("kind");
    QTest::addColumn<QString>("error");

    const QStringList whole = kLogin + kSelect + kList + FetchRows(kMessage) + kLogout;
    QTest::newRow("whole session") << whole << "bjorn"
                                   << "bjorn-pass" << false << 5 << MailErrorKind::None << "OK";
    QTest::newRow("capabilities asked for, quotes and backslashes quoted")
        << QStringList{"S: * OK ready",
                       "C: A1 CAPABILITY",
                       "S: * CAPABILITY IMAP4rev1",
                       "S: A1 OK done",
                       "C: A2 LOGIN \"bj\\\"orn\" \"pa\\\\ss\"",
                       "S: A2 OK Logged in",
                       "C: A3 CAPABILITY",
                       "S: * CAPABILITY IMAP4rev1 MOVE",
                       "S: A3 OK done",
                       "C: A4 LOGOUT",
                       "S: A4 OK bye"}
        << "bj\"orn"
        << "pa\\ss" << true << 5 << MailErrorKind::None << "OK";
    QTest::newRow("8-bit password as a literal") << QStringList{kGreeting,
                                                                "C: A1 LOGIN \"bjorn\" {6}",
                                                                "S: + go on",
                                                                QString::fromLatin1("C: bl\xe5"
                                                                                    "b\xe6r"),
                                                                "S: A1 OK [CAPABILITY IMAP4rev1] Logged in",
                                                                "C: A2 LOGOUT",
                                                                "S: A2 OK bye"}
                                                 << "bjorn"
                                                 << QString::fromLatin1("bl\xe5"
                                                                        "b\xe6r")
                                                 << true << 5 << MailErrorKind::None << "OK";
    QTest::newRow("yes before the password was sent")
        << QStringList{kGreeting, "C: A1 LOGIN \"bjorn\" {6}", "S: A1 OK Logged in"} << "bjorn"
        << QString::fromLatin1("bl\xe5"
                               "b\xe6r")
        << false << 0 << MailErrorKind::Protocol << "Unexpected server reply to LOGIN";
    QTest::newRow("LOGIN disabled: AUTHENTICATE PLAIN")
        << QStringList{"S: * OK [CAPABILITY IMAP4rev1 LOGINDISABLED AUTH=PLAIN] ready",
                       "C: A1 AUTHENTICATE PLAIN",
                       "S: + ",
                       "C: AGJqb3JuAGJqb3JuLXBhc3M=",
                       "S: A1 OK [CAPABILITY IMAP4rev1] Logged in",
                       "C: A2 LOGOUT",
                       "S: A2 OK bye"}
        << "bjorn"
        << "bjorn-pass" << true << 5 << MailErrorKind::None << "OK";
    QTest::newRow("LOGIN disabled, no PLAIN")
        << QStringList{"S: * OK [CAPABILITY IMAP4rev1 LOGINDISABLED AUTH=GSSAPI] ready"} << "bjorn"
        << "bjorn-pass" << false << 0 << MailErrorKind::Login << "IMAP server offers no login we know";
    QTest::newRow("NO on LOGIN") << QStringList{kGreeting, "C: A1 LOGIN *",
                                                "S: A1 NO [AUTHENTICATIONFAILED] Authentication failed."}
                                 << "bjorn"
                                 << "wrong" << false << 0 << MailErrorKind::Login
                                 << "Invalid username/password combination";
    QTest::newRow("BAD on LOGIN") << QStringList{kGreeting, "C: A1 LOGIN *",
                                                 "S: A1 BAD Error in IMAP command"}
                                  << "bjorn"
                                  << "wrong" << false << 0 << MailErrorKind::Login
                                  << "IMAP server rejected the login";
    QTest::newRow("BYE as greeting") << QStringList{"S: * BYE Too many connections"} << "bjorn"
                                     << "bjorn-pass" << false << 0 << MailErrorKind::Connect
                                     << "Server didn't connect";
    QTest::newRow("not IMAP") << QStringList{"S: +OK POP3 ready"} << "bjorn"
                              << "bjorn-pass" << false << 0 << MailErrorKind::Protocol
                              << "Unexpected server reply to greeting";
    QTest::newRow("line break in password") << QStringList() << "bjorn"
                                            << "pass\r\nA9 DELETE INBOX" << false << 0 << MailErrorKind::Input
                                            << "Line break in login or password";
    QTest::newRow("SELECT refused") << kLogin + QStringList{"C: A2 SELECT INBOX",
                                                            "S: A2 NO Mailbox doesn't exist: INBOX",
                                                            "C: A3 LOGOUT", "S: A3 OK"}
                                    << "bjorn"
                                    << "bjorn-pass" << false << 1 << MailErrorKind::Refused
                                    << "INBOX couldn't be selected";
    QTest::newRow("SELECT without UIDVALIDITY")
        << kLogin +
               QStringList{"C: A2 SELECT INBOX", "S: * 1 EXISTS", "S: A2 OK done", "C: A3 LOGOUT", "S: A3 OK"}
        << "bjorn"
        << "bjorn-pass" << false << 1 << MailErrorKind::Protocol << "No UIDVALIDITY for INBOX";
    QTest::newRow("connection closed after SELECT")
        << kLogin + QStringList{"C: A2 SELECT INBOX", "X:"} << "bjorn"
        << "bjorn-pass" << false << 1 << MailErrorKind::Socket << "Socket Error";
    QTest::newRow("reply out of step")
        << kLogin + kSelect + QStringList{"C: A3 UID FETCH *", "S: A9 OK not yours"} << "bjorn"
        << "bjorn-pass" << false << 2 << MailErrorKind::Protocol << "Unexpected server reply to UID FETCH";
    QTest::newRow("literal cut short")
        << kLogin + kSelect + kList +
               QStringList{"C: A4 UID FETCH 4 (UID BODY.PEEK[])", "S: * 1 FETCH (UID 4 BODY[] {97}",
                           "S: From: anna@vimlo.test", "X:"}
        << "bjorn"
        << "bjorn-pass" << false << 3 << MailErrorKind::Socket << "Socket Error";
    QTest::newRow("message gone meanwhile")
        << kLogin + kSelect + kList +
               QStringList{"C: A4 UID FETCH 4 (UID BODY.PEEK[])", "S: A4 OK Fetch completed"} + kLogout
        << "bjorn"
        << "bjorn-pass" << false << 3 << MailErrorKind::Refused << "FETCH failed";
    // Beyond the limit set below: dropped as it comes, and the session goes on.
    QByteArray large = kMessage;
    large.insert(large.size() - 2, QByteArray(3000, 'x'));
    QTest::newRow("message beyond the limit")
        << kLogin + kSelect + kList + FetchRows(large) + kLogout << "bjorn"
        << "bjorn-pass" << false << 3 << MailErrorKind::TooLarge << "Message too large";
}

void ImapPeerTest::session()
{
    QFETCH(QStringList, script);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, loginOnly);
    QFETCH(int, steps);
    QFETCH(MailErrorKind, kind);
    QFETCH(QString, error);

    ScriptedServer server(script);
    CImapClient client("imaps://127.0.0.1:" + std::to_string(server.Port()), login.toLatin1().toStdString(),
                       password.toLatin1().toStdString());
    QStringList tlsHosts;
    // Pieces of 7 bytes: every reply and literal arrives cut anywhere.
    client.SetSocketFactory(PretendTlsFactory(7, 5s, &tlsHosts));
    client.SetReplyLimit(2048);
    CInternetMessage message;
    const int done = RunSession(client, message, loginOnly);
    // After a refusal the session goes on, and ends with LOGOUT.
    if (done < 5 && !client.IsSessionLost())
        QVERIFY(client.Disconnect());
    client.Abort();
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    QCOMPARE(done, steps);
    QCOMPARE(client.GetError().kind, kind);
    QCOMPARE(QString::fromStdString(client.GetErrorText()), error);
    if (!script.isEmpty())
        QCOMPARE(tlsHosts, QStringList{"127.0.0.1"});
    if (done == 5 && !loginOnly)
    {
        QCOMPARE(message.m_sender, std::string("anna@vimlo.test"));
        QCOMPARE(message.m_body, std::string("VIMLO: sol \r\n"));
        QVERIFY(client.HasCapability("MOVE"));
    }
}

void ImapPeerTest::uidSets_data()
{
    QTest::addColumn<QList<uint>>("uids");
    QTest::addColumn<QString>("set");
    QTest::newRow("one") << QList<uint>{7} << "7";
    QTest::newRow("run") << QList<uint>{3, 1, 2} << "1:3";
    QTest::newRow("runs and singles, twice named")
        << QList<uint>{9, 1, 2, 5, 10, 2, 4294967295u} << "1:2,5,9:10,4294967295";
}

void ImapPeerTest::uidSets()
{
    QFETCH(QList<uint>, uids);
    QFETCH(QString, set);
    QCOMPARE(QString::fromStdString(ImapUidSet(std::vector<std::uint32_t>(uids.begin(), uids.end()))), set);
}

void ImapPeerTest::messageKeys_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QString>("key"); // of the first; "#" for a digest

    QTest::newRow("Message-ID, in any letter case, header block with or without its empty line")
        << QByteArray("From: a@b\r\nMessage-ID: <1@vimlo.test>")
        << QByteArray("message-id:  <1@vimlo.test>\r\n\r\n") << true << "<1@vimlo.test>";
    QTest::newRow("folded Message-ID")
        << QByteArray("Message-Id:\r\n <2@vimlo.test>\r\nTo: c@d") << QByteArray("Message-Id: <2@vimlo.test>")
        << true << "<2@vimlo.test>";
    QTest::newRow("other Message-IDs")
        << QByteArray("Message-ID: <1@vimlo.test>") << QByteArray("Message-ID: <2@vimlo.test>") << false
        << "<1@vimlo.test>";
    QTest::newRow("no Message-ID: the same headers")
        << QByteArray("From: a@b\r\nDate: x") << QByteArray("From: a@b\r\nDate: x\r\n\r\n") << true << "#";
    QTest::newRow("no Message-ID: other headers")
        << QByteArray("From: a@b\r\nDate: x") << QByteArray("From: a@b\r\nDate: y") << false << "#";
}

void ImapPeerTest::messageKeys()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, same);
    QFETCH(QString, key);
    const std::string a = ImapMessageKey(first.toStdString());
    const std::string b = ImapMessageKey(second.toStdString());
    QCOMPARE(a == b, same);
    if (key == "#")
        QVERIFY2(a.size() == 17 && a[0] == '#', a.c_str());
    else
        QCOMPARE(QString::fromStdString(a), key);
}

void ImapPeerTest::memoryKeepsAccountsApart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("emails.vimlo.imap").toStdString();
    const ImapMemory bjorn(path, "imaps://mail.vimlo.test", "bjorn");
    const ImapMemory anna(path, "imaps://mail.vimlo.test", "anna");
    QCOMPARE(bjorn.Load(), ImapSeen());

    ImapSeen seen;
    seen.uidValidity = 3857529045u;
    seen.lastUid = 12;
    seen.doneUids = {14, 20};
    seen.unmarked = {3, 12, 14};
    seen.keys = {"<1@vimlo.test>", "#0123456789abcdef"};
    QVERIFY(bjorn.Save(seen));
    ImapSeen other;
    other.uidValidity = 5;
    other.keys = {"<9@vimlo.test>"};
    QVERIFY(anna.Save(other));
    QCOMPARE(bjorn.Load(), seen);
    QCOMPARE(anna.Load(), other);

    // The oldest keys go beyond the bound.
    ImapSeen many;
    many.uidValidity = 1;
    for (std::size_t i = 0; i < ImapMemory::kMaxKeys + 2; ++i)
        many.keys.push_back("<" + std::to_string(i) + "@vimlo.test>");
    QVERIFY(bjorn.Save(many));
    const ImapSeen loaded = bjorn.Load();
    QCOMPARE(loaded.keys.size(), ImapMemory::kMaxKeys);
    QCOMPARE(loaded.keys.front(), std::string("<2@vimlo.test>"));
    QCOMPARE(anna.Load(), other);

    QVERIFY(!ImapMemory(path, "imaps://mail.vimlo.test", "tab\tin login").IsUsable());
}

// Messages written as about to be stored count once their e-mail is on disk:
// stored, still to be marked, known by their key; the others are forgotten.
// Under a new UIDVALIDITY, what was known by UID is replaced.
void ImapPeerTest::memoryOfMessagesAboutToBeStored()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("emails.vimlo.imap").toStdString();
    const ImapMemory bjorn(path, "imaps://mail.vimlo.test", "bjorn");
    const ImapMemory anna(path, "imaps://mail.vimlo.test", "anna");
    ImapSeen before;
    before.uidValidity = 9;
    before.lastUid = 4;
    before.keys = {"<4@vimlo.test>"};
    before.moveFailureTold = true;
    ImapSeen other;
    other.uidValidity = 5;
    QVERIFY(anna.Save(other, {{5, 1, 70, "<a@vimlo.test>"}}));
    QVERIFY(bjorn.Save(before, {{9, 5, 30, "<5@vimlo.test>"}, {9, 7, 31, "<7@vimlo.test>"}}));

    bool storing = false;
    QCOMPARE(bjorn.Load({}, &storing), before);
    QVERIFY(storing);
    ImapSeen after = before;
    after.doneUids = {7};
    after.unmarked = {7};
    after.keys.push_back("<7@vimlo.test>");
    QCOMPARE(bjorn.Load([](std::uint32_t id) { return id == 31; }), after);
    ImapSeen otherAfter = other;
    otherAfter.doneUids = {1};
    otherAfter.unmarked = {1};
    otherAfter.keys = {"<a@vimlo.test>"};
    QCOMPARE(anna.Load([](std::uint32_t id) { return id == 70; }), otherAfter);

    QVERIFY(bjorn.Save(before, {{12, 2, 30, "<5@vimlo.test>"}}));
    ImapSeen renumbered;
    renumbered.moveFailureTold = true;
    renumbered.uidValidity = 12;
    renumbered.doneUids = {2};
    renumbered.unmarked = {2};
    renumbered.keys = {"<4@vimlo.test>", "<5@vimlo.test>"};
    QCOMPARE(bjorn.Load([](std::uint32_t) { return true; }), renumbered);

    // Saved plainly, no row about to be stored is left; anna's stays.
    QVERIFY(bjorn.Save(before));
    QCOMPARE(bjorn.Load([](std::uint32_t) { return true; }, &storing), before);
    QVERIFY(!storing);
    QCOMPARE(anna.Load([](std::uint32_t id) { return id == 70; }), otherAfter);
}

// Each row: the server text the account was fetched from, another text, and
// whether both name the same account.
void ImapPeerTest::memoryFollowsTheAccount_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("port written out") << "imaps://imap.mail.me.com"
                                      << "imaps://imap.mail.me.com:993" << true;
    QTest::newRow("bare port 993") << "imaps://imap.mail.me.com"
                                   << "imap.mail.me.com:993" << true;
    QTest::newRow("capitals, a slash") << "imaps://imap.mail.me.com"
                                       << "IMAPS://IMAP.Mail.Me.com/" << true;
    QTest::newRow("STARTTLS instead") << "imaps://imap.mail.me.com"
                                      << "imap+starttls://imap.mail.me.com" << true;
    QTest::newRow("another host") << "imaps://imap.mail.me.com"
                                  << "imaps://imap.gmail.com" << false;
}

void ImapPeerTest::memoryFollowsTheAccount()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("emails.vimlo.imap").toStdString();
    ImapSeen seen;
    seen.uidValidity = 7;
    seen.lastUid = 4;
    seen.unmarked = {4};
    seen.keys = {"<1@vimlo.test>"};
    QVERIFY(ImapMemory(path, first.toStdString(), "bjorn").Save(seen));
    QCOMPARE(ImapMemory(path, second.toStdString(), "bjorn").Load() == seen, same);
    QCOMPARE(ImapMemory(path, second.toStdString(), "anna").Load(), ImapSeen());

    // A file an earlier version wrote names the account by the whole text:
    // read all the same under that text, and rewritten by the host at its
    // next save, from when on the other text finds it too.
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        const std::string account = first.toStdString() + "\tbjorn\t";
        file << account << "uids\t7\t4\t\n" << account << "key\t<1@vimlo.test>\n";
    }
    ImapSeen written = seen;
    written.unmarked.clear();
    const ImapMemory byFirst(path, first.toStdString(), "bjorn");
    QCOMPARE(byFirst.Load(), written);
    written.lastUid = 5;
    QVERIFY(byFirst.Save(written));
    QCOMPARE(byFirst.Load(), written);
    QCOMPARE(ImapMemory(path, second.toStdString(), "bjorn").Load() == written, same);
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(first.toUtf8() + "\t"));
}

// Each row: the file's text; what Bjorn's account reads from it; and the
// rows a save for Bjorn keeps of the others' (damaged rows go).
void ImapPeerTest::damagedMemory_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("validity");
    QTest::addColumn<uint>("last");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("kept");

    const QByteArray annaKey = "s\tanna\tkey\t<a@x>\n";
    QTest::newRow("cut in the middle of the last line")
        << QByteArray("s\tbjorn\tuids\t7\t3\t5,6\ns\tbjorn\tkey\t<1@x>\ns\tbjorn\tkey\t<2@") << 7u << 3u
        << QStringList{"<1@x>"} << QByteArray();
    QTest::newRow("state line damaged: known by keys alone")
        << QByteArray("s\tbjorn\tuids\t7\tseven\t\ns\tbjorn\tkey\t<1@x>\n") + annaKey << 0u << 0u
        << QStringList{"<1@x>"} << annaKey;
    QTest::newRow("done UID below the last")
        << QByteArray("s\tbjorn\tuids\t7\t3\t2\n") << 0u << 0u << QStringList() << QByteArray();
    QTest::newRow("binary rubbish") << QByteArray("\x01\x02\tbjorn\n\xff\xfe\n", 9) + annaKey +
                                           QByteArray("s\tanna\tkey\t<with space>\n")
                                    << 0u << 0u << QStringList() << annaKey;
}

void ImapPeerTest::damagedMemory()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, validity);
    QFETCH(uint, last);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, kept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("emails.vimlo.imap");
    {
        std::ofstream file(path.toStdString(), std::ios::binary);
        file.write(text.constData(), text.size());
    }
    const ImapMemory bjorn(path.toStdString(), "s", "bjorn");
    const ImapSeen seen = bjorn.Load();
    QCOMPARE(seen.uidValidity, validity);
    QCOMPARE(seen.lastUid, last);
    QStringList loadedKeys;
    for (const std::string& key : seen.keys)
        loadedKeys << QString::fromStdString(key);
    QCOMPARE(loadedKeys, keys);

    ImapSeen next;
    next.uidValidity = 9;
    next.lastUid = 4;
    QVERIFY(bjorn.Save(next));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kept + "s\tbjorn\tuids\t9\t4\t\n");
    QCOMPARE(bjorn.Load(), next);
}

QTEST_GUILESS_MAIN(ImapPeerTest)
#include "ImapPeerTest.moc"
