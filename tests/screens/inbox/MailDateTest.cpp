// The inbox's date text: English names and fixed widths whatever the locale.

#include "screens/inbox/MailDate.h"

#include <QtTest>
#include <clocale>
#include <cstdlib>

class MailDateTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void format_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << qint64(0) << "C"
                               << "Thursday, January 01, 1970 - 00:00";
        QTest::newRow("one-digit day, afternoon") << qint64(1704067200 + 15 * 3600 + 7 * 60) << "C"
                                                  << "Monday, January 01, 2024 - 15:07";
        QTest::newRow("Norwegian locale") << qint64(1718454000) << "nb_NO.UTF-8"
                                          << "Saturday, June 15, 2024 - 12:20";
        QTest::newRow("German locale, December") << qint64(1735689540) << "de_DE.UTF-8"
                                                 << "Tuesday, December 31, 2024 - 23:59";
    }

    void format()
    {
        QFETCH(qint64, time);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // Whether or not the locale is installed, the names must stay English.
        std::setlocale(LC_ALL, locale.toLatin1().constData());
        QCOMPARE(QString::fromStdString(FormatMailDate(static_cast<std::time_t>(time))), text);
        std::setlocale(LC_ALL, "C");
    }

    void localTime()
    {
        qputenv("TZ", "UTC-2");
        tzset();
        QCOMPARE(QString::fromStdString(FormatMailDate(0)), QString("Thursday, January 01, 1970 - 02:00"));
        qputenv("TZ", "UTC");
        tzset();
    }
};

QTEST_GUILESS_MAIN(MailDateTest)
#include "MailDateTest.moc"
