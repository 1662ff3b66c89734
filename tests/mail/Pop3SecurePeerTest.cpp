// CPop3Client on servers written with TLS, against scripted peers: STLS before
// the login, TLS from the first byte, and the refusals a real server will not
// give on demand. "pretend" rows play the conversation inside TLS in the
// clear; the others do a real handshake.

#include "MailErrorKinds.h"
#include "ScriptedServer.h"
#include "common/Pop3Script.h"
#include "common/ScriptedTlsPeer.h"
#include "mail/Pop3Client.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace
{

// Both socket factories below take this as their time limit, so a peer that stays silent holds a
// row up only briefly.
constexpr auto kTimeLimit = 400ms;

// The tail shared by the rows that expect success: a login, a STAT reply of no messages and a
// QUIT. The zero count has to agree with the GetMessageCount() == 0 check in conversation(), so
// changing one means changing the other.
QStringList LoginAndCount()
{
    return Pop3Login("bjorn", "bjorn-pass") + Pop3Stat(0, 0) + Pop3Quit("Logging out.");
}

} // namespace

// Each conversation row pairs a server text with the exact dialogue the peer plays, then states
// the outcome, the error text and kind, and how often TLS was started. Texts that cannot be parsed
// have their own test, since they must fail without a dialogue.
class Pop3SecurePeerTest : public QObject
{
    Q_OBJECT

  private slots:
    void conversation_data();
    void conversation();
    void invalidServerTextConnectsNowhere();
};

void Pop3SecurePeerTest::conversation_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<bool>("pretend");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("fetches");
    QTest::addColumn<QString>("error");
    QTest::addColumn<MailErrorKind>("kind");
    // Counts completed TLS starts, not attempts: the rows where the handshake is cut short after
    // an accepted STLS expect 0, while a password refused inside TLS expects 1.
    QTest::addColumn<int>("tlsStarts");
    // The lambda at the end does not stream this column. NewRowsWholeAndInPieces supplies it,
    // which is why it has to stay the last one.
    QTest::addColumn<int>("piece");

    const QStringList greeting = Pop3Greeting("Dovecot ready.");
    struct Case
    {
        // After the name, the fields stand in the same order as the columns above; the lambda
        // below streams them by position.
        const char* name;
        QString serverText;
        bool pretend;
        QStringList script;
        bool fetches;
        QString error;
        MailErrorKind kind;
        int tlsStarts;
    };
    // In a script, "C:" is a line the client must send, "S:" a line the server answers and "X:" a
    // hang-up. Rows with a bare host or port 110 expect CAPA first, and STLS only if it is listed.
    // The lower-case "stls" row demands a match that ignores case, and the STLSX and X-STLS row
    // one on the whole word. Once STLS is asked for or offered, a refusal ends the script before
    // USER, so a client that fell back to a login in the clear would break the row.
    const QList<Case> cases = {
        {"STLS before the login", "pop3+stls://127.0.0.1", true,
         greeting + QStringList{"C: STLS", "S: +OK Begin TLS negotiation now."} + LoginAndCount(), true, "OK",
         MailErrorKind::None, 1},
        {"TLS from the first byte", "pop3s://127.0.0.1", true, greeting + LoginAndCount(), true, "OK",
         MailErrorKind::None, 1},
        {"port 995 means TLS", "127.0.0.1:995", true, greeting + LoginAndCount(), true, "OK",
         MailErrorKind::None, 1},
        {"port 110, a server without CAPA: plain as before", "127.0.0.1:110", true,
         greeting + Pop3CapaRefused() + LoginAndCount(), true, "OK", MailErrorKind::None, 0},
        {"bare host, CAPA without STLS: plain as before", "127.0.0.1", true,
         greeting + QStringList{"C: CAPA", "S: +OK", "S: TOP", "S: UIDL", "S: USER", "S: ."} +
             LoginAndCount(),
         true, "OK", MailErrorKind::None, 0},
        {"bare host, STLS offered: TLS before the login", "127.0.0.1", true,
         greeting +
             QStringList{"C: CAPA", "S: +OK Capability list follows", "S: TOP", "S: stls", "S: SASL PLAIN",
                         "S: .", "C: STLS", "S: +OK Begin TLS negotiation now."} +
             LoginAndCount(),
         true, "OK", MailErrorKind::None, 1},
        {"pop3:// form, STLS offered: TLS before the login", "pop3://127.0.0.1", true,
         greeting + QStringList{"C: CAPA", "S: +OK", "S: STLS", "S: .", "C: STLS", "S: +OK Begin TLS."} +
             LoginAndCount(),
         true, "OK", MailErrorKind::None, 1},
        {"STLS offered, then refused: no login in the clear", "127.0.0.1", true,
         greeting + QStringList{"C: CAPA", "S: +OK", "S: STLS", "S: .", "C: STLS", "S: -ERR Not now."}, false,
         "POP3 server refused STLS", MailErrorKind::Tls, 0},
        {"STLS offered, handshake cut short: no login in the clear", "127.0.0.1", false,
         greeting + QStringList{"C: CAPA", "S: +OK", "S: STLS", "S: .", "C: STLS", "S: +OK Begin TLS.", "X:"},
         false, "TLS handshake failed", MailErrorKind::Tls, 0},
        {"a name that only begins like STLS is not it", "127.0.0.1", true,
         greeting + QStringList{"C: CAPA", "S: +OK", "S: STLSX", "S: X-STLS", "S: ."} + LoginAndCount(), true,
         "OK", MailErrorKind::None, 0},
        {"hang-up in the CAPA reply", "127.0.0.1", true,
         greeting + QStringList{"C: CAPA", "S: +OK", "S: TOP", "X:"}, false, "Socket Error",
         MailErrorKind::Socket, 0},
        {"STLS refused: no login in the clear", "pop3+stls://127.0.0.1", true,
         greeting + QStringList{"C: STLS", "S: -ERR TLS support isn't enabled."}, false,
         "POP3 server refused STLS", MailErrorKind::Tls, 0},
        {"STLS answered with something else", "pop3+stls://127.0.0.1", true,
         greeting + QStringList{"C: STLS", "S: hello"}, false, "POP3 server refused STLS", MailErrorKind::Tls,
         0},
        {"wrong password over TLS", "pop3s://127.0.0.1", true,
         greeting + QStringList{"C: USER bjorn", "S: +OK", "C: PASS bjorn-pass",
                                "S: -ERR [AUTH] Authentication failed."},
         false, "Invalid username/password combination", MailErrorKind::Login, 1},
        {"handshake cut short after STLS", "pop3+stls://127.0.0.1", false,
         greeting + QStringList{"C: STLS", "S: +OK Begin TLS negotiation now.", "X:"}, false,
         "TLS handshake failed", MailErrorKind::Tls, 0},
        {"a plain server on a TLS port", "pop3s://127.0.0.1", false, greeting + QStringList{"X:"}, false,
         "TLS handshake failed", MailErrorKind::Tls, 0},
    };
    // The stream order must follow the addColumn calls, since Qt checks each value against the
    // type of the column at its position.
    NewRowsWholeAndInPieces(
        cases, [](QTestData& row, const Case& c)
        { row << c.serverText << c.pretend << c.script << c.fetches << c.error << c.kind << c.tlsStarts; });
}

void Pop3SecurePeerTest::conversation()
{
    QFETCH(QString, serverText);
    QFETCH(bool, pretend);
    QFETCH(QStringList, script);
    QFETCH(bool, fetches);
    QFETCH(QString, error);
    QFETCH(MailErrorKind, kind);
    QFETCH(int, tlsStarts);
    QFETCH(int, piece);

    // The server exists before the client so that its port is known. The factory gets that port
    // because the texts name 995, 110 or no port, none of which is where the script is played.
    ScriptedServer server(script);
    // Declared outside the block because the sockets write to it through a pointer; it has to
    // outlive the client.
    QStringList tlsHosts;
    {
        // The block destroys the client, and the connection with it, before server.Finish()
        // gathers the faults.
        CPop3Client pop3(serverText.toStdString(), "bjorn", "bjorn-pass");
        pop3.SetSocketFactory(ScriptedTlsPeerSockets(pretend, piece, kTimeLimit, server.Port(), &tlsHosts));
        // The chain stops at the first step that fails, so the error checked below belongs to that
        // step and is not overwritten by a later call.
        const bool ok = pop3.Connect() && pop3.GetMessageCount() == 0 && pop3.Disconnect();
        QCOMPARE(ok, fetches);
        // Success is checked too: after a complete session the text has to be "OK", not merely
        // left over from an earlier step.
        QCOMPARE(QString::fromStdString(pop3.GetErrorText()), error);
        QCOMPARE(pop3.GetError().kind, kind);
    }
    // A line the client should not have sent, or one it left out, shows up here even if its return
    // value was right.
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // Builds a list of tlsStarts copies of the address: 1 gives one entry, 0 an empty list. That
    // checks both the number of starts and the host name handed to TLS.
    QCOMPARE(tlsHosts, QStringList(tlsStarts, "127.0.0.1"));
}

void Pop3SecurePeerTest::invalidServerTextConnectsNowhere()
{
    ScriptedServer server({}); // expects no connection
    // Among these are a scheme of the wrong protocol, a scheme with no host, a port that is not a
    // number and a host with nothing between two dots.
    for (const char* text : {"", "smtps://127.0.0.1", "pop3s://", "127.0.0.1:x", "pop3://a..b"})
    {
        CPop3Client pop3(text, "bjorn", "bjorn-pass");
        pop3.SetSocketFactory(PieceSocketFactory(0, kTimeLimit));
        QVERIFY2(!pop3.Connect(), text);
        QCOMPARE(pop3.GetErrorText(), std::string("Invalid server address"));
        // A bad address counts as a connection error, although no connection was tried.
        QCOMPARE(pop3.GetError().kind, MailErrorKind::Connect);
    }
    const QStringList faults = server.Finish();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

// The class is declared in a source file, so its moc output has to be included after it; without
// that include the Q_OBJECT class does not link.
QTEST_GUILESS_MAIN(Pop3SecurePeerTest)
#include "Pop3SecurePeerTest.moc"
