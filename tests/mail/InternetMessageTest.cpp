// CInternetMessage: recipient lists, the header block both ways, dot rules.

#include "mail/InternetMessage.h"
#include "platform/Clock.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

// Entries as "name|address".
QStringList Entries(const CInternetMessage& message)
{
    QStringList out;
    for (int i = 0; i < message.GetRecipientCount(); ++i)
    {
        std::string address, name;
        if (message.GetRecipient(address, name, i))
            out << QString::fromLatin1((name + "|" + address).c_str());
    }
    return out;
}

// Sets the TZ variable while it lives, and puts the old one back after.
class ScopedTimeZone
{
  public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> m_old;
};

} // namespace

class InternetMessageTest : public QObject
{
    Q_OBJECT

  private slots:
    void addRecipientList_data();
    void addRecipientList();
    void getRecipientOutOfRange();
    void buildHeaders_data();
    void buildHeaders();
    void buildHeadersWithoutRecipients();
    void buildHeadersDateIsEnglishInAnyLocale();
    void buildHeadersDateFromTheClock_data();
    void buildHeadersDateFromTheClock();
    void parseHeadersReadsTheDateLine();
    void parseHeaders_data();
    void parseHeaders();
    void stuffDots_data();
    void stuffDots();
    void unstuffDots_data();
    void unstuffDots();
    void fromWire_data();
    void fromWire();
};

void InternetMessageTest::addRecipientList_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("bare address") << QByteArray("bjorn@vimlo.test") << true
                                  << QStringList{"|bjorn@vimlo.test"};
    QTest::newRow("empty text gives one empty entry") << QByteArray("") << true << QStringList{"|"};
    QTest::newRow("trailing ; gives a final empty entry")
        << QByteArray("a@x;b@x;") << true << QStringList{"|a@x", "|b@x", "|"};
    QTest::newRow("spaces stay part of the pieces")
        << QByteArray(" Anna <anna@x> ; b@x") << true << QStringList{" Anna |anna@x", "| b@x"};
    QTest::newRow("text after > is ignored")
        << QByteArray("Anna<anna@x>rest") << true << QStringList{"Anna|anna@x"};
    QTest::newRow("< without > keeps earlier entries")
        << QByteArray("a@x;Bad <b@x") << false << QStringList{"|a@x"};
    QTest::newRow("> before < appends nothing") << QByteArray("x>y<z") << false << QStringList{};
    QTest::newRow("a comma does not split") << QByteArray("A<a>,<b>") << true << QStringList{"A|a"};
    QTest::newRow("8-bit name") << QByteArray("\xc5se <ase@x>") << true
                                << QStringList{QString::fromLatin1("\xc5se |ase@x")};
}

void InternetMessageTest::addRecipientList()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, result);
    QFETCH(QStringList, entries);
    CInternetMessage message;
    QCOMPARE(message.AddRecipientList(text.toStdString()), result);
    QCOMPARE(Entries(message), entries);
}

void InternetMessageTest::getRecipientOutOfRange()
{
    CInternetMessage message;
    QVERIFY(message.AddRecipient("a@x", "A"));
    std::string address = "unchanged", name = "unchanged";
    QVERIFY(!message.GetRecipient(address, name, -1));
    QVERIFY(!message.GetRecipient(address, name, 1));
    QCOMPARE(address, std::string("unchanged"));
    QCOMPARE(name, std::string("unchanged"));
    QVERIFY(message.GetRecipient(address, name, 0));
    QCOMPARE(address, std::string("a@x"));
    QCOMPARE(name, std::string("A"));
}

void InternetMessageTest::buildHeaders_data()
{
    QTest::addColumn<QByteArray>("recipients"); // for AddRecipientList; "" = AddRecipient pairs below
    QTest::addColumn<QByteArray>("to");

    QTest::newRow("one bare address") << QByteArray("bjorn@vimlo.test") << QByteArray("<bjorn@vimlo.test>");
    QTest::newRow("empty entry") << QByteArray("") << QByteArray("<>");
    QTest::newRow("named and bare, no spaces added") << QByteArray("A<a>;<b>") << QByteArray("A<a>,<b>");
    QTest::newRow("name keeps its own space") << QByteArray("Anna <anna@x>") << QByteArray("Anna <anna@x>");
}

void InternetMessageTest::buildHeaders()
{
    QFETCH(QByteArray, recipients);
    QFETCH(QByteArray, to);

    CInternetMessage message;
    message.m_sender = "anna@vimlo.test";
    message.m_subject = "Vimlo mail";
    message.AddRecipientList(recipients.toStdString());
    const std::time_t before = std::time(nullptr);
    QVERIFY(message.BuildHeaders());
    const std::time_t after = std::time(nullptr);
    QVERIFY(message.m_date >= before && message.m_date <= after);

    const QByteArray header = QByteArray::fromStdString(message.m_headerText);
    const QList<QByteArray> lines = header.split('\n');
    QCOMPARE(lines.size(), 5); // four lines and nothing after the last CR LF
    QVERIFY(lines[4].isEmpty());
    QCOMPARE(lines[1], QByteArray("From: anna@vimlo.test\r"));
    QCOMPARE(lines[2], "To: " + to + "\r");
    QCOMPARE(lines[3], QByteArray("Subject: Vimlo mail\r"));

    // The date in the fixed English pattern, for m_date in local time.
    std::tm local{};
    localtime_r(&message.m_date, &local);
    char expected[64];
    std::strftime(expected, sizeof expected, "%a, %d %b %Y %H:%M:%S %z", &local); // C locale in tests
    QCOMPARE(lines[0], "Date: " + QByteArray(expected) + "\r");
    QVERIFY(QRegularExpression(
                "^Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d\\d "
                "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r$")
                .match(QString::fromLatin1(lines[0]))
                .hasMatch());

    // Read back: the To value of several entries is one piece for
    // AddRecipientList, which splits at ";" only.
    CInternetMessage back;
    back.m_headerText = message.m_headerText;
    QVERIFY(back.ParseHeaders());
    QCOMPARE(back.m_sender, message.m_sender);
    QCOMPARE(back.m_subject, message.m_subject);
    QCOMPARE(Entries(back), Entries(message).mid(0, 1));
    QCOMPARE(back.GetRecipientCount(), 1);
}

void InternetMessageTest::buildHeadersWithoutRecipients()
{
    CInternetMessage message;
    message.m_headerText = "untouched";
    QVERIFY(!message.BuildHeaders());
    QCOMPARE(message.m_headerText, std::string("untouched"));
    QCOMPARE(message.m_date, std::time_t(0));
}

void InternetMessageTest::buildHeadersDateIsEnglishInAnyLocale()
{
    // The day and month names do not follow the process locale.
    const char* old = std::setlocale(LC_TIME, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_TIME, "nb_NO.UTF-8"); // may be missing; then the C locale stays
    CInternetMessage message;
    message.AddRecipient("b@x", "");
    QVERIFY(message.BuildHeaders());
    std::setlocale(LC_TIME, saved.c_str());
    QVERIFY(
        QRegularExpression(
            "^Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ")
            .match(QString::fromLatin1(message.m_headerText.c_str()))
            .hasMatch());
}

void InternetMessageTest::buildHeadersDateFromTheClock_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("dateLine");
    QTest::addColumn<int>("offsetMinutes");

    QTest::newRow("start of the epoch")
        << qint64(0) << QByteArray("UTC") << QByteArray("Date: Thu, 01 Jan 1970 00:00:00 +0000\r") << 0;
    QTest::newRow("leap day") << qint64(951782400) << QByteArray("UTC")
                              << QByteArray("Date: Tue, 29 Feb 2000 00:00:00 +0000\r") << 0;
    QTest::newRow("winter in Oslo") << qint64(1700000000) << QByteArray("Europe/Oslo")
                                    << QByteArray("Date: Tue, 14 Nov 2023 23:13:20 +0100\r") << 60;
    QTest::newRow("summer in Oslo") << qint64(1690000000) << QByteArray("Europe/Oslo")
                                    << QByteArray("Date: Sat, 22 Jul 2023 06:26:40 +0200\r") << 120;
    QTest::newRow("Oslo, New Year's night 2027")
        << qint64(1798758000) << QByteArray("Europe/Oslo")
        << QByteArray("Date: Fri, 01 Jan 2027 00:00:00 +0100\r") << 60;
    QTest::newRow("west of UTC, half hours") << qint64(1700000000) << QByteArray("America/St_Johns")
                                             << QByteArray("Date: Tue, 14 Nov 2023 18:43:20 -0330\r") << -210;
    QTest::newRow("east of UTC, quarter hours")
        << qint64(1690000000) << QByteArray("Asia/Kathmandu")
        << QByteArray("Date: Sat, 22 Jul 2023 10:11:40 +0545\r") << 345;
}

void InternetMessageTest::buildHeadersDateFromTheClock()
{
    QFETCH(qint64, now);
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, dateLine);
    QFETCH(int, offsetMinutes);

    const ScopedTimeZone timeZone(zone.constData());
    const platform::FixedClock clock(static_cast<std::time_t>(now));
    CInternetMessage message;
    message.m_sender = "anna@vimlo.test";
    message.AddRecipient("bjorn@vimlo.test", "");
    QVERIFY(message.BuildHeaders());
    QCOMPARE(message.m_date, static_cast<std::time_t>(now));
    const QByteArray line = QByteArray::fromStdString(message.m_headerText).split('\n').first();
    QCOMPARE(line, dateLine);

    // A reader's mail program finds the same moment and the writer's zone.
    QProcess python;
    python.start("python3", {VIMLO_READ_DATE, QString::fromLatin1(line.mid(6).chopped(1))});
    QVERIFY2(python.waitForFinished(60000) && python.exitCode() == 0,
             python.readAllStandardError().constData());
    QCOMPARE(python.readAllStandardOutput().trimmed(),
             QByteArray::number(now) + " " + QByteArray::number(offsetMinutes));
}

void InternetMessageTest::parseHeadersReadsTheDateLine()
{
    // A message read in carries the time it was written, from its Date line;
    // one whose Date line cannot be read, the time it was read.
    const platform::FixedClock clock(1800000000);
    CInternetMessage message;
    message.m_headerText = "From: a@x\r\nTo: <b@x>\r\nDate: Mon, 1 Jan 24 10:00:00 UTC\r\nSubject: s";
    QVERIFY(message.ParseHeaders());
    QCOMPARE(message.m_date, std::time_t(1704103200));
    CInternetMessage unreadable;
    unreadable.m_headerText = "From: a@x\r\nTo: <b@x>\r\nDate: the other day\r\nSubject: s";
    QVERIFY(unreadable.ParseHeaders());
    QCOMPARE(unreadable.m_date, std::time_t(1800000000));
}

void InternetMessageTest::parseHeaders_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("sender");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("subject"); // "untouched" when not reached
    QTest::addColumn<bool>("dateSet");

    QTest::newRow("all four, From first, Subject last")
        << QByteArray("From: a@x\r\nTo: <b@x>\r\nDate: whatever\r\nSubject: hei") << true << QByteArray("a@x")
        << QStringList{"|b@x"} << QByteArray("hei") << true;
    QTest::newRow("Cc entries follow the To entries")
        << QByteArray("Cc: C<c@x>;d@x\r\nSubject: s\r\nDate: d\r\nTo: <b@x>\r\nFrom: a@x") << true
        << QByteArray("a@x") << QStringList{"|b@x", "C|c@x", "|d@x"} << QByteArray("s") << true;
    QTest::newRow("no Date: sender and To set, subject and Cc not")
        << QByteArray("From: a@x\r\nTo: <b@x>\r\nCc: c@x\r\nSubject: s") << false << QByteArray("a@x")
        << QStringList{"|b@x"} << QByteArray("untouched") << false;
    QTest::newRow("no From") << QByteArray("To: <b@x>\r\nDate: d\r\nSubject: s") << false
                             << QByteArray("untouched") << QStringList{} << QByteArray("untouched") << false;
    QTest::newRow("other letter case is not recognised")
        << QByteArray("from: a@x\r\nTo: <b@x>\r\nDate: d\r\nSubject: s") << false << QByteArray("untouched")
        << QStringList{} << QByteArray("untouched") << false;
    QTest::newRow("no space after the colon is not recognised")
        << QByteArray("From:a@x\r\nTo: <b@x>\r\nDate: d\r\nSubject: s") << false << QByteArray("untouched")
        << QStringList{} << QByteArray("untouched") << false;
    QTest::newRow("a name in the middle of a line is not a header")
        << QByteArray("X-Note: From: evil@x\r\nFrom: a@x\r\nTo: <b@x>\r\nDate: d\r\nSubject: s") << true
        << QByteArray("a@x") << QStringList{"|b@x"} << QByteArray("s") << true;
    QTest::newRow("the first occurrence counts")
        << QByteArray("From: a@x\r\nFrom: z@x\r\nTo: <b@x>\r\nDate: d\r\nSubject: one\r\nSubject: two")
        << true << QByteArray("a@x") << QStringList{"|b@x"} << QByteArray("one") << true;
    QTest::newRow("display name gives the bare address")
        << QByteArray("From: Anna Hansen <anna@x>\r\nTo: <b@x>\r\nDate: d\r\nSubject: s") << true
        << QByteArray("anna@x") << QStringList{"|b@x"} << QByteArray("s") << true;
    QTest::newRow("quoted display name gives the bare address")
        << QByteArray("From: \"Hansen, Anna\" <anna@x>\r\nTo: <b@x>\r\nDate: d\r\nSubject: s") << true
        << QByteArray("anna@x") << QStringList{"|b@x"} << QByteArray("s") << true;
    QTest::newRow("< without > keeps the value")
        << QByteArray("From: Anna <anna@x\r\nTo: <b@x>\r\nDate: d\r\nSubject: s") << true
        << QByteArray("Anna <anna@x") << QStringList{"|b@x"} << QByteArray("s") << true;
    QTest::newRow("continuation lines are not joined")
        << QByteArray("From: a@x\r\nTo: <b@x>\r\nDate: d\r\nSubject: first\r\n second") << true
        << QByteArray("a@x") << QStringList{"|b@x"} << QByteArray("first") << true;
    QTest::newRow("empty values") << QByteArray("From: \r\nTo: \r\nDate: \r\nSubject: ") << true
                                  << QByteArray("") << QStringList{"|"} << QByteArray("") << true;
    QTest::newRow("empty block") << QByteArray("") << false << QByteArray("untouched") << QStringList{}
                                 << QByteArray("untouched") << false;
}

void InternetMessageTest::parseHeaders()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, result);
    QFETCH(QByteArray, sender);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, subject);
    QFETCH(bool, dateSet);

    CInternetMessage message;
    message.m_sender = "untouched";
    message.m_subject = "untouched";
    message.m_headerText = block.toStdString();
    const std::time_t before = std::time(nullptr);
    QCOMPARE(message.ParseHeaders(), result);
    QCOMPARE(QByteArray::fromStdString(message.m_sender), sender);
    QCOMPARE(Entries(message), entries);
    QCOMPARE(QByteArray::fromStdString(message.m_subject), subject);
    QCOMPARE(message.m_date >= before, dateSet);
}

void InternetMessageTest::stuffDots_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("stuffed");

    QTest::newRow("lone dots first, middle and twice in a row")
        << QByteArray(".\r\nA\r\n.\r\n.\r\nB") << QByteArray("..\r\nA\r\n..\r\n..\r\nB");
    QTest::newRow("a line that begins with a dot and goes on")
        << QByteArray("see\r\n.net\r\n") << QByteArray("see\r\n..net\r\n");
    QTest::newRow("first line begins with a dot") << QByteArray(".net\r\n") << QByteArray("..net\r\n");
    QTest::newRow("a line of two dots") << QByteArray("..\r\n") << QByteArray("...\r\n");
    QTest::newRow("single dot without line end stays") << QByteArray(".") << QByteArray(".");
    QTest::newRow("unfinished last line stays") << QByteArray("a\r\n.b") << QByteArray("a\r\n.b");
    QTest::newRow("dots inside lines stay") << QByteArray("a.b\r\nc .\r\n") << QByteArray("a.b\r\nc .\r\n");
    QTest::newRow("bare line feed also ends a line")
        << QByteArray("a\n.\nb\r\n") << QByteArray("a\n..\nb\r\n");
    QTest::newRow("empty body") << QByteArray("") << QByteArray("");
    QTest::newRow("symbol line") << QByteArray("VIMLO: sol hus \r\n") << QByteArray("VIMLO: sol hus \r\n");
}

void InternetMessageTest::stuffDots()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, stuffed);
    CInternetMessage message;
    message.m_body = body.toStdString();
    message.StuffDots();
    QCOMPARE(QByteArray::fromStdString(message.m_body), stuffed);
    // Undoing gives the body back.
    message.UnstuffDots();
    QCOMPARE(QByteArray::fromStdString(message.m_body), body);
}

void InternetMessageTest::unstuffDots_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("doubled lone dots")
        << QByteArray("..\r\nA\r\n..\r\n..\r\n") << QByteArray(".\r\nA\r\n.\r\n.\r\n");
    QTest::newRow("stuffed line that goes on") << QByteArray("..net\r\n") << QByteArray(".net\r\n");
    QTest::newRow("three dots lose one") << QByteArray("...\r\n") << QByteArray("..\r\n");
    QTest::newRow("dots inside lines stay") << QByteArray("a..b\r\n") << QByteArray("a..b\r\n");
}

void InternetMessageTest::unstuffDots()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, body);
    CInternetMessage message;
    message.m_body = received.toStdString();
    message.UnstuffDots();
    QCOMPARE(QByteArray::fromStdString(message.m_body), body);
}

void InternetMessageTest::fromWire_data()
{
    QTest::addColumn<QByteArray>("before"); // what lies in the text before the message
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("after"); // ... and after it
    QTest::addColumn<bool>("dotStuffed");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("sender");

    const QByteArray status = "+OK 60 octets\r\n";
    const QByteArray dot = ".\r\n";
    QTest::newRow("POP3: headers, body, the extra dots off")
        << status << QByteArray("From: a@x\r\n..Note: b\r\n\r\n..VIMLO: sol\r\n..\r\n") << dot << true
        << QByteArray("From: a@x\r\n.Note: b") << QByteArray(".VIMLO: sol\r\n.\r\n") << QByteArray("a@x");
    QTest::newRow("IMAP: the same bytes as they are")
        << QByteArray() << QByteArray("From: a@x\r\n..Note: b\r\n\r\n..VIMLO: sol\r\n") << QByteArray()
        << false << QByteArray("From: a@x\r\n..Note: b") << QByteArray("..VIMLO: sol\r\n")
        << QByteArray("a@x");
    QTest::newRow("POP3: no headers at all") << status << QByteArray("\r\nVIMLO: sol\r\n") << dot << true
                                             << QByteArray() << QByteArray("VIMLO: sol\r\n") << QByteArray();
    QTest::newRow("IMAP: no headers at all")
        << QByteArray() << QByteArray("\r\nVIMLO: sol\r\n") << QByteArray() << false << QByteArray()
        << QByteArray("VIMLO: sol\r\n") << QByteArray();
    QTest::newRow("POP3: headers without the empty line")
        << status << QByteArray("From: a@x\r\nSubject: s\r\n") << dot << true
        << QByteArray("From: a@x\r\nSubject: s") << QByteArray() << QByteArray("a@x");
    QTest::newRow("IMAP: headers without the empty line or a last line end")
        << QByteArray() << QByteArray("From: a@x\r\nSubject: s") << QByteArray() << false
        << QByteArray("From: a@x\r\nSubject: s") << QByteArray() << QByteArray("a@x");
    QTest::newRow("POP3: an empty line only in what follows the message")
        << status << QByteArray("From: a@x\r\n") << QByteArray("\r\n.\r\n") << true << QByteArray("From: a@x")
        << QByteArray() << QByteArray("a@x");
    QTest::newRow("an empty body") << QByteArray() << QByteArray("From: a@x\r\n\r\n") << QByteArray() << false
                                   << QByteArray("From: a@x") << QByteArray() << QByteArray("a@x");
}

void InternetMessageTest::fromWire()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, after);
    QFETCH(bool, dotStuffed);
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, sender);

    const platform::FixedClock clock(1700000000);
    CInternetMessage message;
    message.m_headerText = "old";
    message.m_body = "old";
    message.m_sender = "old@x";
    message.m_date = 5;
    const std::string text = (before + wire + after).toStdString();
    message.FromWire(text, static_cast<std::size_t>(before.size()),
                     static_cast<std::size_t>(before.size() + wire.size()),
                     dotStuffed ? WireLines::DotStuffed : WireLines::AsTheyAre);
    QCOMPARE(QByteArray::fromStdString(message.m_headerText), headers);
    QCOMPARE(QByteArray::fromStdString(message.m_body), body);
    QCOMPARE(QByteArray::fromStdString(message.m_sender), sender);
    // No Date line in any of these: the time it was read.
    QCOMPARE(message.m_date, std::time_t(1700000000));
}

QTEST_GUILESS_MAIN(InternetMessageTest)
#include "InternetMessageTest.moc"
