// CPop3Client against scripted peers: each row is one server behaviour, run
// with the replies whole and cut into pieces of one and of three bytes.

#include "MailErrorKinds.h"
#include "ScriptedServer.h"
#include "common/Pop3Script.h"
#include "mail/Pop3Client.h"
#include "platform/Clock.h"

#include <QtTest>

#include <cstdlib>
#include <map>
#include <new>

using namespace std::chrono_literals;

// The largest single allocation this thread made while watching was on: the
// test sees how much memory the client asks for, not only what it keeps.
namespace
{
thread_local bool t_watchAllocations = false;
thread_local std::size_t t_largestAllocation = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (t_watchAllocations && size > t_largestAllocation)
        t_largestAllocation = size;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace
{

constexpr auto kTimeLimit = 400ms;

QStringList Login()
{
    return Pop3Greeting("Dovecot ready.") + Pop3Login("bjorn", "bjorn-pass");
}

QStringList Quit()
{
    return Pop3Quit("Logging out.");
}

// RETR of message n answered with the given message lines (as the server
// sends them, dot-stuffed) and the terminating dot.
QStringList Retrieve(int n, const QStringList& lines)
{
    QStringList rows{QStringLiteral("C: RETR %1").arg(n), "S: +OK message follows"};
    for (const QString& line : lines)
        rows << "S: " + line;
    rows << "S: .";
    return rows;
}

const QStringList kMessage = {"From: anna@vimlo.test",
                              "To: <bjorn@vimlo.test>",
                              "Date: Mon, 1 Jan 24 10:00:00 UTC",
                              "Subject: Vimlo mail",
                              "",
                              "VIMLO: sol hus "};

void AddRowsForEveryPieceSize(const char* name, const QList<QVariant>& values)
{
    for (int piece : {0, 1, 3})
    {
        const QByteArray row =
            QByteArray(name) + (piece == 0 ? " / whole" : " / pieces of " + QByteArray::number(piece));
        QTestData& data = QTest::newRow(row.constData());
        for (const QVariant& v : values)
        {
            if (v.typeId() == QMetaType::QStringList)
                data << v.toStringList();
            else if (v.typeId() == QMetaType::QString)
                data << v.toString();
            else if (v.typeId() == QMetaType::QByteArray)
                data << v.toByteArray();
            else if (v.typeId() == qMetaTypeId<MailErrorKind>())
                data << v.value<MailErrorKind>();
            else
                data << v.toInt();
        }
        data << piece;
    }
}

QVariant Kind(MailErrorKind kind)
{
    return QVariant::fromValue(kind);
}

} // namespace

class Pop3PeerTest : public QObject
{
    Q_OBJECT

  private slots:
    void conversation_data();
    void conversation();
    void retrieve_data();
    void retrieve();
    void retrieveKeepsEarlierRecipients();
    void retrieveStampsTheClock();
    void retrieveTakesMemoryForWhatArrives();
    void notLoggedIn();
    void lineBreakInCredentials_data();
    void lineBreakInCredentials();
    void setCredentials();
    void connectRefused();
    void connectTimeLimit();
};

void Pop3PeerTest::conversation_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("steps"); // operation=result
    QTest::addColumn<QString>("error");
    QTest::addColumn<MailErrorKind>("kind");
    QTest::addColumn<int>("replyLimit");
    QTest::addColumn<int>("piece");

    const QStringList fetchAll = {"Connect=1",    "Count=2",    "Retrieve 1=1", "Delete 1=1",
                                  "Retrieve 2=1", "Delete 2=1", "Disconnect=1"};
    AddRowsForEveryPieceSize(
        "whole fetch", {Login() + QStringList{"C: STAT", "S: +OK 2 320"} + Retrieve(1, kMessage) +
                            QStringList{"C: DELE 1", "S: +OK Marked to be deleted."} + Retrieve(2, kMessage) +
                            QStringList{"C: DELE 2", "S: +OK Marked to be deleted."} + Quit(),
                        fetchAll, QString("OK"), Kind(MailErrorKind::None), 0});
    AddRowsForEveryPieceSize("-ERR greeting",
                             {QStringList{"S: -ERR go away"}, QStringList{"Connect=0"},
                              QString("Server didn't connect"), Kind(MailErrorKind::Connect), 0});
    // A reply that is neither +OK nor -ERR is out of step: the session ends.
    AddRowsForEveryPieceSize("greeting that is neither +OK nor -ERR",
                             {QStringList{"S: hello there"}, QStringList{"Connect=0"},
                              QString("Unexpected server reply to greeting"), Kind(MailErrorKind::Protocol),
                              0});
    AddRowsForEveryPieceSize("empty reply to USER",
                             {QStringList{"S: +OK ready", "C: USER bjorn", "S: "}, QStringList{"Connect=0"},
                              QString("Unexpected server reply to USER"), Kind(MailErrorKind::Protocol), 0});
    AddRowsForEveryPieceSize("STAT answered without a status",
                             {Login() + QStringList{"C: STAT", "S: 2 320"},
                              QStringList{"Connect=1", "Count=-1", "Lost=1"},
                              QString("Unexpected server reply to STAT"), Kind(MailErrorKind::Protocol), 0});
    AddRowsForEveryPieceSize("RETR answered with the message but no status",
                             {Login() + QStringList{"C: RETR 1", "S: From: anna@vimlo.test", "S: ."},
                              QStringList{"Connect=1", "Retrieve 1=0", "Lost=1"},
                              QString("Unexpected server reply to RETR"), Kind(MailErrorKind::Protocol), 0});
    AddRowsForEveryPieceSize("DELE answered with OK in lower case",
                             {Login() + QStringList{"C: DELE 1", "S: ok"},
                              QStringList{"Connect=1", "Delete 1=0", "Lost=1"},
                              QString("Unexpected server reply to DELE"), Kind(MailErrorKind::Protocol), 0});
    AddRowsForEveryPieceSize("QUIT answered with garbage",
                             {Login() + QStringList{"C: QUIT", "S: \x01\x02"},
                              QStringList{"Connect=1", "Disconnect=0"},
                              QString("Unexpected server reply to QUIT"), Kind(MailErrorKind::Protocol), 0});
    AddRowsForEveryPieceSize("-ERR to RETR leaves the session",
                             {Login() + QStringList{"C: RETR 1", "S: -ERR no such message"} + Quit(),
                              QStringList{"Connect=1", "Retrieve 1=0", "Lost=0", "Disconnect=1"},
                              QString("RETRieve failed"), Kind(MailErrorKind::Refused), 0});
    // What the fetch tells about a message it leaves on the server.
    AddRowsForEveryPieceSize("LIST gives the size, TOP the sender",
                             {Login() +
                                  QStringList{"C: LIST 2", "S: +OK 2 34603008", "C: TOP 2 0", "S: +OK",
                                              "S: From: Carl <carl@vimlo.test>", "S: ..x: y", "S: ", "S: ."} +
                                  Quit(),
                              QStringList{"Connect=1", "Size 2=34603008", "Sender 2=1", "Disconnect=1"},
                              QString("OK"), Kind(MailErrorKind::None), 0});
    AddRowsForEveryPieceSize(
        "-ERR to LIST and TOP",
        {Login() +
             QStringList{"C: LIST 2", "S: -ERR no such message", "C: TOP 2 0", "S: -ERR not supported"} +
             Quit(),
         QStringList{"Connect=1", "Size 2=-1", "Sender 2=0", "Lost=0", "Disconnect=1"},
         QString("Could not read the message's headers"), Kind(MailErrorKind::Refused), 0});
    AddRowsForEveryPieceSize(
        "UIDL lists the ids",
        {Login() +
             QStringList{"C: UIDL", "S: +OK", "S: 1 00000001a", "S: 2 00000002b", "S: bad line", "S: ."} +
             Quit(),
         QStringList{"Connect=1", "Ids=1:00000001a 2:00000002b", "Disconnect=1"}, QString("OK"),
         Kind(MailErrorKind::None), 0});
    AddRowsForEveryPieceSize("-ERR to UIDL",
                             {Login() + QStringList{"C: UIDL", "S: -ERR not supported"} + Quit(),
                              QStringList{"Connect=1", "Ids=-", "Lost=0", "Disconnect=1"},
                              QString("Unique ids (UIDL) not available"), Kind(MailErrorKind::Refused), 0});
    AddRowsForEveryPieceSize("-ERR to USER: PASS is not sent",
                             {QStringList{"S: +OK ready", "C: USER bjorn", "S: -ERR no such user"},
                              QStringList{"Connect=0"}, QString("Bad user name"), Kind(MailErrorKind::Login),
                              0});
    AddRowsForEveryPieceSize("-ERR to PASS",
                             {QStringList{"S: +OK ready", "C: USER bjorn", "S: +OK", "C: PASS bjorn-pass",
                                          "S: -ERR [AUTH] Authentication failed."},
                              QStringList{"Connect=0"}, QString("Invalid username/password combination"),
                              Kind(MailErrorKind::Login), 0});
    AddRowsForEveryPieceSize("-ERR to STAT",
                             {Login() + QStringList{"C: STAT", "S: -ERR busy"} + Quit(),
                              QStringList{"Connect=1", "Count=-1", "Disconnect=1"},
                              QString("STATus couldn't be retrieved"), Kind(MailErrorKind::Refused), 0});
    AddRowsForEveryPieceSize("STAT without digits", {Login() + QStringList{"C: STAT", "S: +OK none"} + Quit(),
                                                     QStringList{"Connect=1", "Count=-1", "Disconnect=1"},
                                                     QString("OK"), Kind(MailErrorKind::None), 0});
    AddRowsForEveryPieceSize("STAT of an empty mailbox",
                             {Login() + QStringList{"C: STAT", "S: +OK 0 0"} + Quit(),
                              QStringList{"Connect=1", "Count=0", "Disconnect=1"}, QString("OK"),
                              Kind(MailErrorKind::None), 0});
    AddRowsForEveryPieceSize("STAT with an absurd count",
                             {Login() + QStringList{"C: STAT", "S: +OK 99999999999999999999 1"} + Quit(),
                              QStringList{"Connect=1", "Count=-1", "Disconnect=1"}, QString("OK"),
                              Kind(MailErrorKind::None), 0});
    AddRowsForEveryPieceSize("-ERR to RETR",
                             {Login() + QStringList{"C: RETR 1", "S: -ERR no such message"} + Quit(),
                              QStringList{"Connect=1", "Retrieve 1=0", "Disconnect=1"},
                              QString("RETRieve failed"), Kind(MailErrorKind::Refused), 0});
    AddRowsForEveryPieceSize("-ERR to DELE",
                             {Login() + QStringList{"C: DELE 3", "S: -ERR no such message"} + Quit(),
                              QStringList{"Connect=1", "Delete 3=0", "Disconnect=1"},
                              QString("Could not DELEte message"), Kind(MailErrorKind::Refused), 0});
    AddRowsForEveryPieceSize("-ERR to QUIT",
                             {Login() + QStringList{"C: QUIT", "S: -ERR cannot"},
                              QStringList{"Connect=1", "Disconnect=0"}, QString("Error while QUITting"),
                              Kind(MailErrorKind::Refused), 0});
    AddRowsForEveryPieceSize("hang-up instead of the greeting",
                             {QStringList{"X:"}, QStringList{"Connect=0"}, QString("Socket Error"),
                              Kind(MailErrorKind::Socket), 0});
    AddRowsForEveryPieceSize(
        "hang-up instead of the PASS reply",
        {QStringList{"S: +OK ready", "C: USER bjorn", "S: +OK", "C: PASS bjorn-pass", "X:"},
         QStringList{"Connect=0"}, QString("Socket Error"), Kind(MailErrorKind::Socket), 0});
    AddRowsForEveryPieceSize(
        "hang-up in the middle of RETR",
        {Login() + QStringList{"C: RETR 1", "S: +OK", "S: From: anna@vimlo.test", "P: To: <bj", "X:"},
         QStringList{"Connect=1", "Retrieve 1=0", "Disconnect=0"}, QString("Socket Error"),
         Kind(MailErrorKind::Socket), 0});
    AddRowsForEveryPieceSize(
        "silent after PASS",
        {QStringList{"S: +OK ready", "C: USER bjorn", "S: +OK", "C: PASS bjorn-pass", "W:"},
         QStringList{"Connect=0"}, QString("Socket Error"), Kind(MailErrorKind::Socket), 0});
    AddRowsForEveryPieceSize("silent in the middle of RETR",
                             {Login() + QStringList{"C: RETR 1", "S: +OK", "S: From: anna@vimlo.test", "W:"},
                              QStringList{"Connect=1", "Retrieve 1=0"}, QString("Socket Error"),
                              Kind(MailErrorKind::Socket), 0});
    AddRowsForEveryPieceSize("status line beyond the limit",
                             {Login() + QStringList{"C: STAT", "S: +OK " + QString(300, '7')},
                              QStringList{"Connect=1", "Count=-1"}, QString("Server reply too long"),
                              Kind(MailErrorKind::TooLong), 100});
    // A message beyond the limit is read to its end and dropped: the session
    // goes on, so that QUIT still commits the deletions made before it.
    AddRowsForEveryPieceSize("message beyond the limit fails alone",
                             {Login() + Retrieve(1, kMessage) + QStringList{"C: DELE 1", "S: +OK"} +
                                  Retrieve(2, QStringList(20, QString(30, 'm'))) + Retrieve(3, kMessage) +
                                  QStringList{"C: DELE 3", "S: +OK"} + Quit(),
                              QStringList{"Connect=1", "Retrieve 1=1", "Delete 1=1", "Retrieve 2=0",
                                          "Retrieve 3=1", "Delete 3=1", "Disconnect=1"},
                              QString("Message too large"), Kind(MailErrorKind::TooLarge), 200});
    AddRowsForEveryPieceSize("message beyond the limit with its end in the same piece",
                             {Login() + Retrieve(1, QStringList(7, QString(30, 'm'))) + Quit(),
                              QStringList{"Connect=1", "Retrieve 1=0", "Disconnect=1"},
                              QString("Message too large"), Kind(MailErrorKind::TooLarge), 200});
    AddRowsForEveryPieceSize("hang-up while a message beyond the limit is dropped",
                             {Login() + QStringList{"C: RETR 1", "S: +OK"} +
                                  QStringList(20, "S: " + QString(30, 'm')) + QStringList{"X:"},
                              QStringList{"Connect=1", "Retrieve 1=0", "Disconnect=0"},
                              QString("Socket Error"), Kind(MailErrorKind::Socket), 200});
    AddRowsForEveryPieceSize("destructor sends QUIT", {Login() + Quit(), QStringList{"Connect=1"},
                                                       QString("OK"), Kind(MailErrorKind::None), 0});
    AddRowsForEveryPieceSize("disconnect twice sends QUIT once",
                             {Login() + Quit(), QStringList{"Connect=1", "Disconnect=1", "Disconnect=1"},
                              QString("OK"), Kind(MailErrorKind::None), 0});
    // When the fetched mail cannot be kept, the deletions are taken back
    // before QUIT, or the session is dropped without QUIT.
    AddRowsForEveryPieceSize("RSET before QUIT",
                             {Login() + QStringList{"C: DELE 1", "S: +OK", "C: RSET", "S: +OK"} + Quit(),
                              QStringList{"Connect=1", "Delete 1=1", "Rset=1", "Disconnect=1"}, QString("OK"),
                              Kind(MailErrorKind::None), 0});
    AddRowsForEveryPieceSize("-ERR to RSET",
                             {Login() + QStringList{"C: DELE 1", "S: +OK", "C: RSET", "S: -ERR no"},
                              QStringList{"Connect=1", "Delete 1=1", "Rset=0", "Abort=1", "Disconnect=1"},
                              QString("Could not RESET the session"), Kind(MailErrorKind::Refused), 0});
    AddRowsForEveryPieceSize("abort sends no QUIT", {Login() + QStringList{"C: DELE 1", "S: +OK"},
                                                     QStringList{"Connect=1", "Delete 1=1", "Abort=1"},
                                                     QString("OK"), Kind(MailErrorKind::None), 0});
    AddRowsForEveryPieceSize("connect twice logs in once",
                             {Login() + Quit(), QStringList{"Connect=1", "Connect=1", "Disconnect=1"},
                              QString("OK"), Kind(MailErrorKind::None), 0});
}

void Pop3PeerTest::conversation()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, steps);
    QFETCH(QString, error);
    QFETCH(MailErrorKind, kind);
    QFETCH(int, replyLimit);
    QFETCH(int, piece);

    ScriptedServer server(script);
    {
        CPop3Client pop3("127.0.0.1", server.Port(), "bjorn", "bjorn-pass");
        pop3.SetSocketFactory(PieceSocketFactory(static_cast<std::size_t>(piece), kTimeLimit));
        if (replyLimit > 0)
            pop3.SetReplyLimit(static_cast<std::size_t>(replyLimit));

        for (const QString& step : steps)
        {
            const QString operation = step.section('=', 0, 0);
            const int expected = step.section('=', 1).toInt();
            const int number = operation.section(' ', 1).toInt();
            int result = -2;
            if (operation == "Connect")
                result = pop3.Connect();
            else if (operation == "Count")
                result = pop3.GetMessageCount();
            else if (operation.startsWith("Retrieve"))
            {
                CInternetMessage message;
                result = pop3.RetrieveMessage(number, message);
                if (result)
                {
                    QCOMPARE(message.m_sender, std::string("anna@vimlo.test"));
                    QCOMPARE(message.m_body, std::string("VIMLO: sol hus \r\n"));
                }
            }
            else if (operation.startsWith("Delete"))
                result = pop3.DeleteMessage(number);
            else if (operation == "Disconnect")
                result = pop3.Disconnect();
            else if (operation == "Rset")
                result = pop3.Rset();
            else if (operation == "Abort")
            {
                pop3.Abort();
                result = 1;
            }
            else if (operation == "Lost")
                result = pop3.IsSessionLost();
            else if (operation.startsWith("Size"))
            {
                std::uint64_t size = 0;
                result = pop3.GetMessageSize(number, size) ? static_cast<int>(size) : -1;
            }
            else if (operation.startsWith("Sender"))
            {
                std::string sender;
                result = pop3.GetMessageSender(number, sender);
                if (result)
                    QCOMPARE(sender, std::string("carl@vimlo.test"));
            }
            else if (operation == "Ids")
            {
                // The ids as "number:id" words, or "-" when UIDL failed.
                std::map<int, std::string> ids;
                QStringList got;
                if (pop3.GetUniqueIds(ids))
                    for (const auto& [n, id] : ids)
                        got << QStringLiteral("%1:%2").arg(n).arg(QString::fromStdString(id));
                else
                    got << "-";
                QCOMPARE(got.join(' '), step.section('=', 1));
                continue;
            }
            else
                QFAIL(qPrintable("unknown step " + step));
            QVERIFY2(result == expected, qPrintable(QStringLiteral("%1 gave %2; error text: %3")
                                                        .arg(step)
                                                        .arg(result)
                                                        .arg(QString::fromStdString(pop3.GetErrorText()))));
        }
        QCOMPARE(QString::fromStdString(pop3.GetErrorText()), error);
        QCOMPARE(pop3.GetError().kind, kind);
    }
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void Pop3PeerTest::retrieve_data()
{
    QTest::addColumn<QStringList>("lines"); // as the server sends them
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("sender");
    QTest::addColumn<QStringList>("recipients"); // name|address
    QTest::addColumn<QByteArray>("subject");
    QTest::addColumn<int>("piece");

    const QByteArray header = "From: anna@vimlo.test\r\nTo: <bjorn@vimlo.test>\r\nDate: Mon, 1 Jan 24 "
                              "10:00:00 UTC\r\nSubject: Vimlo mail";
    AddRowsForEveryPieceSize("one body line", {kMessage, header, QByteArray("VIMLO: sol hus \r\n"),
                                               QByteArray("anna@vimlo.test"),
                                               QStringList{"|bjorn@vimlo.test"}, QByteArray("Vimlo mail")});
    AddRowsForEveryPieceSize("dot-stuffed lines lose one dot",
                             {kMessage.mid(0, 5) + QStringList{"..", "..net", "...", "a.b", ".."}, header,
                              QByteArray(".\r\n.net\r\n..\r\na.b\r\n.\r\n"), QByteArray("anna@vimlo.test"),
                              QStringList{"|bjorn@vimlo.test"}, QByteArray("Vimlo mail")});
    AddRowsForEveryPieceSize(
        "display name in From gives the bare address",
        {QStringList{"Return-Path: <anna@vimlo.test>", "From: Anna Hansen <anna@vimlo.test>",
                     "To: Bjorn <bjorn@vimlo.test>", "Cc: carl@vimlo.test", "Subject: hei", "Date: x", "",
                     "body"},
         QByteArray("Return-Path: <anna@vimlo.test>\r\nFrom: Anna Hansen <anna@vimlo.test>\r\nTo: Bjorn "
                    "<bjorn@vimlo.test>\r\nCc: carl@vimlo.test\r\nSubject: hei\r\nDate: x"),
         QByteArray("body\r\n"), QByteArray("anna@vimlo.test"),
         QStringList{"Bjorn |bjorn@vimlo.test", "|carl@vimlo.test"}, QByteArray("hei")});
    AddRowsForEveryPieceSize(
        "8-bit bytes pass unchanged",
        {kMessage.mid(0, 3) + QStringList{QString::fromLatin1("Subject: \xe6\xf8\xe5"), "",
                                          QString::fromLatin1("VIMLO: \x80 \x9f \xff ")},
         QByteArray("From: anna@vimlo.test\r\nTo: <bjorn@vimlo.test>\r\nDate: Mon, 1 Jan 24 10:00:00 "
                    "UTC\r\nSubject: "
                    "\xe6\xf8\xe5"),
         QByteArray("VIMLO: \x80 \x9f \xff \r\n"), QByteArray("anna@vimlo.test"),
         QStringList{"|bjorn@vimlo.test"}, QByteArray("\xe6\xf8\xe5")});
    AddRowsForEveryPieceSize("empty body",
                             {kMessage.mid(0, 5), header, QByteArray(""), QByteArray("anna@vimlo.test"),
                              QStringList{"|bjorn@vimlo.test"}, QByteArray("Vimlo mail")});
    AddRowsForEveryPieceSize("no empty line after the headers",
                             {kMessage.mid(0, 4), header, QByteArray(""), QByteArray("anna@vimlo.test"),
                              QStringList{"|bjorn@vimlo.test"}, QByteArray("Vimlo mail")});
    // Kept without a sender (the headers are read up to the first one
    // missing): the inbox lists such a message as from nobody known.
    AddRowsForEveryPieceSize("no From line",
                             {QStringList{"To: <bjorn@vimlo.test>", "Subject: hei", "", "VIMLO: sol "},
                              QByteArray("To: <bjorn@vimlo.test>\r\nSubject: hei"),
                              QByteArray("VIMLO: sol \r\n"), QByteArray(""), QStringList{}, QByteArray("")});
    AddRowsForEveryPieceSize("no headers at all",
                             {QStringList{"", "just text"}, QByteArray(""), QByteArray("just text\r\n"),
                              QByteArray(""), QStringList{}, QByteArray("")});
    AddRowsForEveryPieceSize("empty message", {QStringList{}, QByteArray(""), QByteArray(""), QByteArray(""),
                                               QStringList{}, QByteArray("")});
    AddRowsForEveryPieceSize("a line that looks like the end inside a longer line",
                             {kMessage.mid(0, 5) + QStringList{"x.", ". not the end", "..."}, header,
                              QByteArray("x.\r\n not the end\r\n..\r\n"), QByteArray("anna@vimlo.test"),
                              QStringList{"|bjorn@vimlo.test"}, QByteArray("Vimlo mail")});
}

void Pop3PeerTest::retrieve()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, sender);
    QFETCH(QStringList, recipients);
    QFETCH(QByteArray, subject);
    QFETCH(int, piece);

    // A second message right behind the first checks that nothing of the first
    // is left to be read as the next reply.
    ScriptedServer server(Login() + Retrieve(1, lines) + QStringList{"C: DELE 1", "S: +OK"} +
                          Retrieve(2, kMessage) + Quit());
    {
        CPop3Client pop3("127.0.0.1", server.Port(), "bjorn", "bjorn-pass");
        pop3.SetSocketFactory(PieceSocketFactory(static_cast<std::size_t>(piece), kTimeLimit));
        QVERIFY(pop3.Connect());

        CInternetMessage message;
        QVERIFY(pop3.RetrieveMessage(1, message));
        QCOMPARE(QByteArray::fromStdString(message.m_headerText), header);
        QCOMPARE(QByteArray::fromStdString(message.m_body), body);
        QCOMPARE(QByteArray::fromStdString(message.m_sender), sender);
        QCOMPARE(QByteArray::fromStdString(message.m_subject), subject);
        QStringList got;
        for (int i = 0; i < message.GetRecipientCount(); ++i)
        {
            std::string address, name;
            QVERIFY(message.GetRecipient(address, name, i));
            got << QString::fromLatin1((name + "|" + address).c_str());
        }
        QCOMPARE(got, recipients);

        QVERIFY(pop3.DeleteMessage(1));
        CInternetMessage second;
        QVERIFY(pop3.RetrieveMessage(2, second));
        QCOMPARE(second.m_body, std::string("VIMLO: sol hus \r\n"));
        QVERIFY(pop3.Disconnect());
        QCOMPARE(pop3.GetErrorText(), std::string("OK"));
    }
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void Pop3PeerTest::retrieveKeepsEarlierRecipients()
{
    ScriptedServer server(Login() + Retrieve(1, kMessage) + Quit());
    CPop3Client pop3("127.0.0.1", server.Port(), "bjorn", "bjorn-pass");
    pop3.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
    QVERIFY(pop3.Connect());
    CInternetMessage message;
    message.AddRecipient("earlier@vimlo.test", "Earlier");
    QVERIFY(pop3.RetrieveMessage(1, message));
    QCOMPARE(message.GetRecipientCount(), 2);
    std::string address, name;
    QVERIFY(message.GetRecipient(address, name, 0));
    QCOMPARE(address, std::string("earlier@vimlo.test"));
    QVERIFY(message.GetRecipient(address, name, 1));
    QCOMPARE(address, std::string("bjorn@vimlo.test"));
    QVERIFY(pop3.Disconnect());
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void Pop3PeerTest::retrieveStampsTheClock()
{
    // With a Date line or without one, a fetched message carries the time it
    // was read.
    QStringList undated = kMessage;
    undated.removeAt(2);
    QVERIFY(!undated.join(' ').contains("Date"));
    ScriptedServer server(Login() + Retrieve(1, kMessage) + Retrieve(2, undated) + Quit());
    const platform::FixedClock clock(1700000000);
    CPop3Client pop3("127.0.0.1", server.Port(), "bjorn", "bjorn-pass");
    pop3.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
    QVERIFY(pop3.Connect());
    for (int number : {1, 2})
    {
        CInternetMessage message;
        QVERIFY(pop3.RetrieveMessage(number, message));
        QCOMPARE(message.m_body, std::string("VIMLO: sol hus \r\n"));
        QCOMPARE(message.m_date, std::time_t(1700000000));
    }
    QVERIFY(pop3.Disconnect());
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void Pop3PeerTest::retrieveTakesMemoryForWhatArrives()
{
    // The server announces 32 MiB in LIST and in the RETR status, and sends a
    // small message.
    const QString announced = QString::number(32 * 1024 * 1024);
    QStringList retrieve = Retrieve(1, kMessage);
    retrieve[1] = "S: +OK " + announced + " octets";
    ScriptedServer server(Login() + QStringList{"C: LIST 1", "S: +OK 1 " + announced} + retrieve + Quit());
    CPop3Client pop3("127.0.0.1", server.Port(), "bjorn", "bjorn-pass");
    pop3.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
    QVERIFY(pop3.Connect());
    std::uint64_t size = 0;
    QVERIFY(pop3.GetMessageSize(1, size));
    QCOMPARE(size, std::uint64_t(32 * 1024 * 1024));

    CInternetMessage message;
    t_largestAllocation = 0;
    t_watchAllocations = true;
    const bool retrieved = pop3.RetrieveMessage(1, message);
    t_watchAllocations = false;
    QVERIFY(retrieved);
    QCOMPARE(message.m_body, std::string("VIMLO: sol hus \r\n"));
    // Room for a modest hint and the receive chunk, never for the announcement.
    QVERIFY2(t_largestAllocation <= 5 * 1024 * 1024, qPrintable(QString::number(t_largestAllocation)));
    // What is kept is what arrived, not the room set aside for it.
    QVERIFY(message.m_body.capacity() <= 64 * 1024);
    QVERIFY(pop3.Disconnect());
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void Pop3PeerTest::notLoggedIn()
{
    ScriptedServer server({}); // expects no connection
    CPop3Client pop3("127.0.0.1", server.Port(), "bjorn", "bjorn-pass");
    pop3.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
    QCOMPARE(pop3.GetMessageCount(), -1);
    QCOMPARE(pop3.GetErrorText(), std::string("Socket Error"));
    QCOMPARE(pop3.GetError().kind, MailErrorKind::Socket);
    CInternetMessage message;
    QVERIFY(!pop3.RetrieveMessage(1, message));
    QVERIFY(!pop3.DeleteMessage(1));
    QCOMPARE(pop3.GetErrorText(), std::string("Socket Error"));
    QVERIFY(pop3.Disconnect()); // logged out: true and nothing sent
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void Pop3PeerTest::lineBreakInCredentials_data()
{
    QTest::addColumn<QByteArray>("login");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("CR LF in the login") << QByteArray("bjorn\r\nDELE 1") << QByteArray("bjorn-pass");
    QTest::newRow("LF in the password") << QByteArray("bjorn") << QByteArray("pass\nDELE 1");
    QTest::newRow("CR in the password") << QByteArray("bjorn") << QByteArray("pass\r");
}

void Pop3PeerTest::lineBreakInCredentials()
{
    QFETCH(QByteArray, login);
    QFETCH(QByteArray, password);
    ScriptedServer server({}); // nothing is sent: not even a connection is made
    CPop3Client pop3("127.0.0.1", server.Port(), login.toStdString(), password.toStdString());
    pop3.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
    QVERIFY(!pop3.Connect());
    QCOMPARE(pop3.GetErrorText(), std::string("Line break in login or password"));
    QCOMPARE(pop3.GetError().kind, MailErrorKind::Input);
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void Pop3PeerTest::setCredentials()
{
    // Replaced only when both are given.
    ScriptedServer server(
        {"S: +OK", "C: USER carl", "S: +OK", "C: PASS carl-pass", "S: +OK", "C: QUIT", "S: +OK"});
    CPop3Client pop3("127.0.0.1", server.Port());
    pop3.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
    pop3.SetCredentials(std::string("carl"), std::string("carl-pass"));
    pop3.SetCredentials(std::string("other"), std::nullopt);
    pop3.SetCredentials(std::nullopt, std::string("other"));
    QVERIFY(pop3.Connect());
    QVERIFY(pop3.Disconnect());
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void Pop3PeerTest::connectRefused()
{
    for (const char* host : {"127.0.0.1", "::1", "localhost"})
    {
        CPop3Client pop3(host, UnusedPort(), "bjorn", "bjorn-pass");
        pop3.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
        QVERIFY(!pop3.Connect());
        QCOMPARE(pop3.GetErrorText(), std::string("Unable to connect to server"));
        QCOMPARE(pop3.GetError().kind, MailErrorKind::Connect);
    }
}

void Pop3PeerTest::connectTimeLimit()
{
    FullListener listener;
    QVERIFY(listener.Port() != 0);
    CPop3Client pop3("127.0.0.1", listener.Port(), "bjorn", "bjorn-pass");
    pop3.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
    QVERIFY(!pop3.Connect());
    QCOMPARE(pop3.GetErrorText(), std::string("Unable to connect to server"));
    QCOMPARE(pop3.GetError().kind, MailErrorKind::Connect);
}

QTEST_GUILESS_MAIN(Pop3PeerTest)
#include "Pop3PeerTest.moc"
