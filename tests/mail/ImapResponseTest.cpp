// IMAP responses as servers send them: framed with their literals, however
// the bytes arrive, and parsed into tag, name, code, text and data.

#include "mail/ImapResponse.h"

#include <QtTest>

namespace
{

constexpr std::size_t kNoLimit = 1 << 20;

} // namespace

class ImapResponseTest : public QObject
{
    Q_OBJECT

  private slots:
    void parsesWhatServersSay_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("number"); // -1: none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("values");
        using K = imap::Response::Kind;
        QTest::newRow("greeting") << QByteArray(
                                         "* OK [CAPABILITY IMAP4rev1 STARTTLS AUTH=PLAIN] Dovecot ready.\r\n")
                                  << int(K::Untagged) << "" << -1 << "OK"
                                  << "CAPABILITY IMAP4rev1 STARTTLS AUTH=PLAIN"
                                  << "Dovecot ready."
                                  << "";
        QTest::newRow("tagged ok") << QByteArray(
                                          "a3 OK [READ-WRITE] Select completed (0.001 + 0.000 secs).\r\n")
                                   << int(K::Tagged) << "a3" << -1 << "OK"
                                   << "READ-WRITE"
                                   << "Select completed (0.001 + 0.000 secs)."
                                   << "";
        QTest::newRow("tagged no, lower case")
            << QByteArray("A1 no [AUTHENTICATIONFAILED] Authentication failed.\r\n") << int(K::Tagged) << "A1"
            << -1 << "NO"
            << "AUTHENTICATIONFAILED"
            << "Authentication failed."
            << "";
        QTest::newRow("uidvalidity") << QByteArray("* OK [UIDVALIDITY 3857529045] UIDs valid\r\n")
                                     << int(K::Untagged) << "" << -1 << "OK"
                                     << "UIDVALIDITY 3857529045"
                                     << "UIDs valid"
                                     << "";
        QTest::newRow("exists") << QByteArray("* 172 EXISTS\r\n") << int(K::Untagged) << "" << 172 << "EXISTS"
                                << ""
                                << ""
                                << "";
        QTest::newRow("flags") << QByteArray("* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n")
                               << int(K::Untagged) << "" << -1 << "FLAGS"
                               << ""
                               << ""
                               << "(\\Answered \\Flagged \\Deleted \\Seen \\Draft)";
        QTest::newRow("search") << QByteArray("* SEARCH 2 84 882\r\n") << int(K::Untagged) << "" << -1
                                << "SEARCH"
                                << ""
                                << ""
                                << "2 84 882";
        QTest::newRow("empty search, trailing space")
            << QByteArray("* SEARCH \r\n") << int(K::Untagged) << "" << -1 << "SEARCH"
            << ""
            << ""
            << "";
        QTest::newRow("fetch with literal")
            << QByteArray("* 12 FETCH (UID 4827 RFC822.SIZE 12 BODY[] {12}\r\nVIMLO: sol\r\n)\r\n")
            << int(K::Untagged) << "" << 12 << "FETCH"
            << ""
            << ""
            << "(UID 4827 RFC822.SIZE 12 BODY[] \"VIMLO: sol\r\n\")";
        QTest::newRow("fetch, items in another order, section with spaces")
            << QByteArray("* 3 FETCH (BODY[HEADER.FIELDS (FROM)] {18}\r\nFrom: a@b.test\r\n\r\n UID 9 FLAGS "
                          "(\\Seen))\r\n")
            << int(K::Untagged) << "" << 3 << "FETCH"
            << ""
            << ""
            << "(BODY[HEADER.FIELDS (FROM)] \"From: a@b.test\r\n\r\n\" UID 9 FLAGS (\\Seen))";
        QTest::newRow("quoted with escapes and NIL")
            << QByteArray("* LIST (\\HasNoChildren) \"/\" \"Vimlo \\\"post\\\"\"\r\n") << int(K::Untagged)
            << "" << -1 << "LIST"
            << ""
            << ""
            << "(\\HasNoChildren) \"/\" \"Vimlo \\\"post\\\"\"";
        QTest::newRow("nil") << QByteArray("* LIST (\\Noselect) NIL \"\"\r\n") << int(K::Untagged) << "" << -1
                             << "LIST"
                             << ""
                             << ""
                             << "(\\Noselect) NIL \"\"";
        QTest::newRow("continuation")
            << QByteArray("+ Ready for literal data\r\n") << int(K::Continuation) << "" << -1 << ""
            << ""
            << "Ready for literal data"
            << "";
        QTest::newRow("bare continuation") << QByteArray("+\r\n") << int(K::Continuation) << "" << -1 << ""
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("bye") << QByteArray("* BYE Logging out\r\n") << int(K::Untagged) << "" << -1 << "BYE"
                             << ""
                             << "Logging out"
                             << "";
    }
    void parsesWhatServersSay()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, tag);
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QString, values);
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const imap::Frame frame = imap::FrameResponse(view, kNoLimit, kNoLimit);
        QCOMPARE(int(frame.state), int(imap::Framing::Complete));
        QCOMPARE(frame.length, view.size());
        std::string error;
        const std::optional<imap::Response> response = imap::ParseResponse(view, &error);
        QVERIFY2(response, error.c_str());
        QCOMPARE(int(response->kind), kind);
        QCOMPARE(QString::fromStdString(response->tag), tag);
        QCOMPARE(response->number ? int(*response->number) : -1, number);
        QCOMPARE(QString::fromStdString(response->name), name);
        QCOMPARE(QString::fromStdString(response->code), code);
        QCOMPARE(QString::fromStdString(response->text), text);
        QCOMPARE(QString::fromStdString(imap::Describe(response->values)), values);
    }

    void refusesWhatIsBroken_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no CRLF") << QByteArray("* OK ready");
        QTest::newRow("no tag") << QByteArray(" OK\r\n");
        QTest::newRow("nothing after tag") << QByteArray("a1\r\n");
        QTest::newRow("tagged data") << QByteArray("a1 FETCH (UID 1)\r\n");
        QTest::newRow("open list") << QByteArray("* 1 FETCH (UID 1\r\n");
        QTest::newRow("open quote") << QByteArray("* LIST () \"/\" \"abc\r\n");
        QTest::newRow("literal cut short") << QByteArray("* 1 FETCH (BODY[] {10}\r\nabc)\r\n");
        QTest::newRow("open section") << QByteArray("* 1 FETCH (BODY[HEADER 1)\r\n");
        QTest::newRow("open code") << QByteArray("* OK [UIDVALIDITY 1 ready\r\n");
        QTest::newRow("number too large") << QByteArray("* 99999999999 EXISTS\r\n");
        QTest::newRow("too deep") << QByteArray("* X ") + QByteArray(40, '(') + QByteArray(40, ')') + "\r\n";
    }
    void refusesWhatIsBroken()
    {
        QFETCH(QByteArray, bytes);
        std::string error;
        QVERIFY(!imap::ParseResponse({bytes.constData(), static_cast<std::size_t>(bytes.size())}, &error));
        QVERIFY(!error.empty());
    }

    // However the bytes are cut, a response is only complete when all of it
    // is there, literals included; two responses in one buffer frame one by one.
    void framesEveryCut()
    {
        const std::string first =
            "* 1 FETCH (UID 7 BODY[] {14}\r\nab\r\n{3}\r\nxyz\r\n BODY[TEXT] {0}\r\n)\r\n";
        const std::string second = "a5 OK Fetch completed.\r\n";
        const std::string both = first + second;
        for (std::size_t cut = 0; cut < first.size(); ++cut)
            QCOMPARE(
                int(imap::FrameResponse(std::string_view(both).substr(0, cut), kNoLimit, kNoLimit).state),
                int(imap::Framing::NeedMore));
        const imap::Frame whole = imap::FrameResponse(both, kNoLimit, kNoLimit);
        QCOMPARE(int(whole.state), int(imap::Framing::Complete));
        QCOMPARE(whole.length, first.size());
        const std::optional<imap::Response> fetch =
            imap::ParseResponse(std::string_view(both).substr(0, whole.length));
        QVERIFY(fetch);
        // The literal holds a line that looks like the start of another literal.
        QCOMPARE(imap::Describe(fetch->values),
                 std::string("(UID 7 BODY[] \"ab\r\n{3}\r\nxyz\r\n\" BODY[TEXT] \"\")"));
        const imap::Frame next =
            imap::FrameResponse(std::string_view(both).substr(whole.length), kNoLimit, kNoLimit);
        QCOMPARE(next.length, second.size());
    }

    void framesWithinLimits()
    {
        QCOMPARE(int(imap::FrameResponse("* 1 FETCH (BODY[] {2000}\r\n", 1000, kNoLimit).state),
                 int(imap::Framing::TooLarge));
        QCOMPARE(int(imap::FrameResponse(std::string(300, 'x'), kNoLimit, 200).state),
                 int(imap::Framing::TooLarge));
        QCOMPARE(int(imap::FrameResponse(std::string(100, 'x'), kNoLimit, 200).state),
                 int(imap::Framing::NeedMore));
    }
};

QTEST_GUILESS_MAIN(ImapResponseTest)
#include "ImapResponseTest.moc"
