// The adult's settings for tapping and scanning: the file read line by line,
// written and read back; and the steady clock that times a child's taps.

#include "platform/settings/AccessSettings.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"

#include "common/TestConfigFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::CAccessSettings;
using platform::ScanSwitch;

// Lets the struct be a column of the data tables below: addColumn and QFETCH look a column's type
// up through Qt's metatype system.
Q_DECLARE_METATYPE(CAccessSettings)

namespace
{

// Starts from the defaults and lets the lambda change what a row is about. The row then also
// expects the fields it does not name to have kept their defaults.
CAccessSettings With(auto change)
{
    CAccessSettings settings;
    change(settings);
    return settings;
}

} // namespace

// The reading test writes raw text and loads it, the round trip saves a struct and loads it back,
// and the last two cover a failed save and the clock. They share one temporary folder but use
// different names inside it: read.conf, config and blocker.
class AccessSettingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Must stay below m_dir: members are built in the order they are declared, and this one takes
    // its path from that folder.
    const TestConfigFolder m_config{m_dir.filePath("config")};

  private slots:
    // When this check fails, Qt Test skips the remaining test functions, so nothing runs without a
    // folder to write in.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A value out of range is dropped, not pulled to the nearest limit: tremor=3001 expects the
    // default, not 3000. The rows sit on both sides of a limit where they can.
    void fileIsRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<CAccessSettings>("expected");
        QTest::newRow("empty file: tapping on, scanning off") << QByteArray() << CAccessSettings();
        QTest::newRow("as written")
            << QByteArray("tap=off\ntremor=800\nscanning=on\npace=3000\nswitches=2\npick=enter\n")
            << CAccessSettings{false, 800, true, 3000, 2, ScanSwitch::Enter};
        // Blanks may stand before the key, around the equals sign and before the line end, and the
        // carriage return must not become part of the value.
        QTest::newRow("Windows line ends, spaces")
            << QByteArray(" scanning = on \r\npick= mouse\r\n")
            << With([](CAccessSettings& s) { s.scanning = true, s.pick = ScanSwitch::Mouse; });
        QTest::newRow("unknown keys and notes are passed over")
            << QByteArray("# for Ola\nvolume=3\ntap=off\n")
            << With([](CAccessSettings& s) { s.tapToPlace = false; });
        QTest::newRow("no tremor filter")
            << QByteArray("tremor=0\n") << With([](CAccessSettings& s) { s.tremorMs = 0; });
        QTest::newRow("longest tremor time")
            << QByteArray("tremor=3000\n") << With([](CAccessSettings& s) { s.tremorMs = 3000; });
        QTest::newRow("tremor time too long") << QByteArray("tremor=3001\n") << CAccessSettings();
        QTest::newRow("tremor time below nothing") << QByteArray("tremor=-1\n") << CAccessSettings();
        // 500 is still taken and 499 is not. The upper end is split over two tests: 10001 is
        // refused here, while 10000 survives the round trip below.
        QTest::newRow("quickest and slowest pace")
            << QByteArray("pace=500\n") << With([](CAccessSettings& s) { s.paceMs = 500; });
        QTest::newRow("pace too quick") << QByteArray("pace=499\n") << CAccessSettings();
        QTest::newRow("pace too slow") << QByteArray("pace=10001\n") << CAccessSettings();
        QTest::newRow("pace with trailing junk") << QByteArray("pace=2000ms\n") << CAccessSettings();
        // Twenty digits do not fit in 64 bits, so the number must be refused, neither wrapped
        // round nor cut to some largest value.
        QTest::newRow("pace overflowing") << QByteArray("pace=99999999999999999999\n") << CAccessSettings();
        QTest::newRow("three switches") << QByteArray("switches=3\n") << CAccessSettings();
        QTest::newRow("no switch") << QByteArray("switches=0\n") << CAccessSettings();
        QTest::newRow("a switch not known") << QByteArray("pick=shift\n") << CAccessSettings();
        QTest::newRow("on/off misspelt") << QByteArray("tap=no\nscanning=yes\n") << CAccessSettings();
        // The last line has a key but no equals sign. It is passed over without costing the good
        // line before it.
        QTest::newRow("cut off after the key")
            << QByteArray("scanning=on\npace") << With([](CAccessSettings& s) { s.scanning = true; });
        // The length is given because the text begins with a zero byte: without it the array would
        // end there and merely repeat the empty row.
        QTest::newRow("binary bytes")
            << QByteArray("\x00\xFF\x01tap\x00=off\x80\x9F", 13) << CAccessSettings();
        // The first line is good by itself, yet tap stays on: a file of 5008 bytes is refused
        // whole, not read up to some limit.
        QTest::newRow("longer than any settings file")
            << QByteArray("tap=off\n") + QByteArray(5000, '#') << CAccessSettings();
    }

    void fileIsRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(CAccessSettings, expected);
        QFile file(m_dir.filePath("read.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closing writes out what QFile still buffers; the loader opens the file by itself and
        // could otherwise find it empty.
        file.close();
        const CAccessSettings settings = platform::LoadAccessSettings(file.fileName().toStdString());
        // Compared field by field, so a failure names the setting that went wrong.
        QCOMPARE(settings.tapToPlace, expected.tapToPlace);
        QCOMPARE(settings.tremorMs, expected.tremorMs);
        QCOMPARE(settings.scanning, expected.scanning);
        QCOMPARE(settings.paceMs, expected.paceMs);
        QCOMPARE(settings.switches, expected.switches);
        QCOMPARE(int(settings.pick), int(expected.pick));
    }

    // Between them the rows hold both ends of the tremor time (0 and 3000) and of the pace (500
    // and 10000), and both switch counts.
    void fileRoundTrips_data()
    {
        QTest::addColumn<CAccessSettings>("settings");
        QTest::newRow("the defaults") << CAccessSettings();
        QTest::newRow("everything changed") << CAccessSettings{false, 0, true, 10000, 2, ScanSwitch::Mouse};
        QTest::newRow("one switch, Enter") << CAccessSettings{true, 3000, true, 500, 1, ScanSwitch::Enter};
    }

    void fileRoundTrips()
    {
        QFETCH(CAccessSettings, settings);
        const std::string path = platform::AccessSettingsPath();
        QCOMPARE(QString::fromStdString(path), m_dir.filePath("config/vimlo/access.conf"));
        // The row before left its file here. With it gone, the next check sees what a missing file
        // gives: the defaults, without an error.
        QFile::remove(QString::fromStdString(path));
        QVERIFY(platform::LoadAccessSettings(path) == CAccessSettings());
        // The folder is made on the first save.
        platform::SaveAccessSettings(path, settings);
        QVERIFY(platform::LoadAccessSettings(path) == settings);
    }

    void savingWhereNoFolderCanBeMadeThrows()
    {
        // A plain file takes the place of a parent folder, so no folder can be made below it and
        // the save has to throw.
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(
            platform::FileError,
            platform::SaveAccessSettings(m_dir.filePath("blocker/vimlo/access.conf").toStdString(), {}));
    }

    void steadyClockMovesOnlyWhenAdvanced()
    {
        // Read before the fake clock exists, so that the last check compares two readings of the
        // real one.
        const std::int64_t before = platform::SteadyMillis();
        {
            // While this object lives, time stands at 5000 until Advance moves it to 5250; the
            // block's end hands the clock back.
            platform::FakeSteadyClock clock(5000);
            QCOMPARE(platform::SteadyMillis(), std::int64_t(5000));
            clock.Advance(250);
            QCOMPARE(platform::SteadyMillis(), std::int64_t(5250));
        }
        QVERIFY(platform::SteadyMillis() >= before);
    }
};

QTEST_GUILESS_MAIN(AccessSettingsTest)
#include "AccessSettingsTest.moc"
