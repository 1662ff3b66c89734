// The Date line read as the moment a letter was written, in the shapes mail
// programs send, and the time a letter is filed under when the line cannot
// be believed.

#include "mail/MessageDate.h"

#include <QtTest>

class MessageDateTest : public QObject
{
    Q_OBJECT

  private slots:
    void readMessageDate_data();
    void readMessageDate();
    void letterTime_data();
    void letterTime();
};

void MessageDateTest::readMessageDate_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("moment"); // seconds since 1970, UTC

    QTest::newRow("RFC 5322") << QByteArray("Mon, 01 Jan 2024 10:00:00 +0000") << true << qint64(1704103200);
    QTest::newRow("east of UTC") << QByteArray("Mon, 14 Dec 2026 09:30:05 +0100") << true
                                 << qint64(1797237005);
    QTest::newRow("west of UTC, half hours")
        << QByteArray("Sun, 3 Jan 2027 08:15:00 -0330") << true << qint64(1798976700);
    QTest::newRow("no weekday") << QByteArray("1 Jan 2024 10:00:00 +0000") << true << qint64(1704103200);
    QTest::newRow("no seconds") << QByteArray("Mon, 1 Jan 2024 10:00 +0000") << true << qint64(1704103200);
    QTest::newRow("comment after the zone")
        << QByteArray("Mon, 1 Jan 2024 11:00:00 +0100 (CET)") << true << qint64(1704103200);
    QTest::newRow("comments everywhere")
        << QByteArray("(x) Mon, (y (z) \\)) 1 Jan 2024 10:00:00 +0000 (UTC)") << true << qint64(1704103200);
    QTest::newRow("folded, tabs, letter case")
        << QByteArray("mon,\t1 JAN\r\n 2024 10:00:00\t+0000") << true << qint64(1704103200);
    QTest::newRow("weekday without comma")
        << QByteArray("Mon 1 Jan 2024 10:00:00 +0000") << true << qint64(1704103200);
    QTest::newRow("two-digit year, this century")
        << QByteArray("Mon, 01 Jan 24 10:00:00 UTC") << true << qint64(1704103200);
    QTest::newRow("two-digit year, last century")
        << QByteArray("Fri, 31 Dec 99 23:59:59 EST") << true << qint64(946702799);
    QTest::newRow("three-digit year")
        << QByteArray("Fri, 31 Dec 099 23:59:59 +0000") << true << qint64(946684799);
    QTest::newRow("GMT") << QByteArray("Thu, 29 Feb 2024 12:00:00 GMT") << true << qint64(1709208000);
    QTest::newRow("UT") << QByteArray("Thu, 29 Feb 2024 12:00:00 UT") << true << qint64(1709208000);
    QTest::newRow("PDT") << QByteArray("Thu, 29 Feb 2024 12:00:00 PDT") << true << qint64(1709233200);
    QTest::newRow("CEST, as Vimlo writes it")
        << QByteArray("Sat, 22 Jul 23 06:26:40 CEST") << true << qint64(1690000000);
    QTest::newRow("Windows zone name")
        << QByteArray("Tue, 14 Nov 23 23:13:20 W. Europe Standard Time") << true << qint64(1700000000);
    QTest::newRow("military letter: no offset")
        << QByteArray("Thu, 29 Feb 2024 12:00:00 J") << true << qint64(1709208000);
    QTest::newRow("unknown name: no offset")
        << QByteArray("Thu, 29 Feb 2024 12:00:00 XYZT") << true << qint64(1709208000);
    QTest::newRow("no zone") << QByteArray("Thu, 29 Feb 2024 12:00:00") << true << qint64(1709208000);
    QTest::newRow("minus zero") << QByteArray("Thu, 29 Feb 2024 12:00:00 -0000") << true
                                << qint64(1709208000);
    QTest::newRow("leap second") << QByteArray("Sat, 31 Dec 2016 23:59:60 +0000") << true
                                 << qint64(1483228800);
    QTest::newRow("start of the epoch") << QByteArray("Thu, 1 Jan 1970 00:00:00 +0000") << true << qint64(0);
    QTest::newRow("leap day 2000") << QByteArray("Tue, 29 Feb 2000 00:00:00 +0000") << true
                                   << qint64(951782400);
    QTest::newRow("empty") << QByteArray("") << false << qint64(0);
    QTest::newRow("a word") << QByteArray("whatever") << false << qint64(0);
    QTest::newRow("one letter") << QByteArray("d") << false << qint64(0);
    QTest::newRow("ISO 8601") << QByteArray("2024-01-01T10:00:00Z") << false << qint64(0);
    QTest::newRow("day 32") << QByteArray("Mon, 32 Jan 2024 10:00:00 +0000") << false << qint64(0);
    QTest::newRow("29 February of a common year")
        << QByteArray("Wed, 29 Feb 2023 10:00:00 +0000") << false << qint64(0);
    QTest::newRow("29 February 1900") << QByteArray("Thu, 29 Feb 1900 10:00:00 +0000") << false << qint64(0);
    QTest::newRow("day 0") << QByteArray("Mon, 0 Jan 2024 10:00:00 +0000") << false << qint64(0);
    QTest::newRow("no such month") << QByteArray("Mon, 1 Foo 2024 10:00:00 +0000") << false << qint64(0);
    QTest::newRow("hour 25") << QByteArray("Mon, 1 Jan 2024 25:00:00 +0000") << false << qint64(0);
    QTest::newRow("minute 61") << QByteArray("Mon, 1 Jan 2024 10:61 +0000") << false << qint64(0);
    QTest::newRow("hour only") << QByteArray("Mon, 1 Jan 2024 10 +0000") << false << qint64(0);
    QTest::newRow("four fields of time")
        << QByteArray("Mon, 1 Jan 2024 10:00:00:00 +0000") << false << qint64(0);
    QTest::newRow("zone +2500") << QByteArray("Mon, 1 Jan 2024 10:00:00 +2500") << false << qint64(0);
    QTest::newRow("zone of two digits") << QByteArray("Mon, 1 Jan 2024 10:00:00 +01") << false << qint64(0);
    QTest::newRow("zone GMT+1") << QByteArray("Mon, 1 Jan 2024 10:00:00 GMT+1") << false << qint64(0);
    QTest::newRow("no such weekday") << QByteArray("Funday, 1 Jan 2024 10:00:00 +0000") << false << qint64(0);
    QTest::newRow("comment not closed")
        << QByteArray("Mon, 1 Jan 2024 10:00:00 +0000 (UTC") << false << qint64(0);
    QTest::newRow("date only") << QByteArray("Mon, 1 Jan") << false << qint64(0);
    QTest::newRow("five-digit year") << QByteArray("Mon, 1 Jan 20240 10:00:00 +0000") << false << qint64(0);
    QTest::newRow("no time") << QByteArray("Mon, 1 Jan 2024 +0000") << false << qint64(0);
    QTest::newRow("stray close") << QByteArray("Mon, 1 Jan 2024 10:00:00 +0000)") << false << qint64(0);
}

void MessageDateTest::readMessageDate()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, read);
    QFETCH(qint64, moment);
    const std::optional<std::time_t> date = ReadMessageDate(value.toStdString());
    QCOMPARE(date.has_value(), read);
    if (read)
        QCOMPARE(static_cast<qint64>(*date), moment);
}

void MessageDateTest::letterTime_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("filed");

    // Fetched on Friday 15 January 2027, 08:00:00 UTC.
    QTest::newRow("written a month before")
        << QByteArray("Tue, 15 Dec 2026 08:00:00 +0000") << qint64(1797321600);
    QTest::newRow("the sender's clock an hour ahead")
        << QByteArray("Fri, 15 Jan 2027 09:00:00 +0000") << qint64(1800003600);
    QTest::newRow("garbage: the fetch time") << QByteArray("soon") << qint64(1800000000);
    QTest::newRow("empty: the fetch time") << QByteArray("") << qint64(1800000000);
    QTest::newRow("far future: the fetch time")
        << QByteArray("Fri, 1 Jan 2100 00:00:00 +0000") << qint64(1800000000);
    QTest::newRow("two days ahead: the fetch time")
        << QByteArray("Sun, 17 Jan 2027 08:00:01 +0000") << qint64(1800000000);
    QTest::newRow("before 1970: the fetch time")
        << QByteArray("Wed, 31 Dec 1969 23:59:59 +0000") << qint64(1800000000);
    QTest::newRow("1900: the fetch time")
        << QByteArray("Mon, 1 Jan 1900 00:00:00 +0000") << qint64(1800000000);
}

void MessageDateTest::letterTime()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, filed);
    QCOMPARE(static_cast<qint64>(LetterTime(value.toStdString(), 1800000000)), filed);
}

QTEST_MAIN(MessageDateTest)
#include "MessageDateTest.moc"
