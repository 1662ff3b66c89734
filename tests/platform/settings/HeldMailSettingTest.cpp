// The adult's choice to hold mail from strangers: kept in the user's
// configuration folder, read back as written, and holding whenever the file
// is missing, damaged or says something else.

#include "platform/settings/HeldMailSetting.h"
#include "platform/FileIo.h"

#include "common/TestConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The parser is tried on bare text, then the same rules on a real file. The folder is not cleared
// between functions, so the check for a missing file holds only as long as no function before it
// saves to that path.
class HeldMailSettingTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Takes its path from m_dir and so must be declared after it.
    const TestConfigFolder m_config{m_dir.filePath("config")};

  private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void theFileIsInTheUsersConfigurationFolder()
    {
        QCOMPARE(QString::fromStdString(platform::HeldMailSettingPath()),
                 m_dir.filePath("config/vimlo/held-mail.conf"));
    }

    void readingTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Only a clear "off" gives false. Whatever is missing or not understood holds the mail, so
        // a damaged file never lets strangers' mail in.
        QTest::addColumn<bool>("hold");
        QTest::newRow("on") << QByteArray("hold=on\n") << true;
        QTest::newRow("off") << QByteArray("hold=off\n") << false;
        QTest::newRow("off with spaces and CR LF") << QByteArray("  hold = off \r\n") << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("a value it does not take") << QByteArray("hold=maybe\n") << true;
        // The key must match whole; one that merely begins with "hold" is another setting.
        QTest::newRow("another key") << QByteArray("holdx=off\n") << true;
        QTest::newRow("the last line counts") << QByteArray("hold=off\nhold=on\n") << true;
        QTest::newRow("no line break") << QByteArray("hold=off") << false;
        QTest::newRow("binary junk") << QByteArray("\0\xff\x01=off", 6) << true;
    }

    void readingTheText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, hold);
        QCOMPARE(platform::ParseHoldStrangers(text.toStdString()), hold);
    }

    void savedAndReadBack()
    {
        const std::string path = platform::HeldMailSettingPath();
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
        QVERIFY(platform::LoadHoldStrangers(path)); // missing: holds
        platform::SaveHoldStrangers(path, false);
        QVERIFY(!platform::LoadHoldStrangers(path));
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Checks the bytes as well, since a writer and a reader that shared a mistake would still
        // agree with each other.
        QCOMPARE(file.readAll(), QByteArray("hold=off\n"));
        file.close();
        platform::SaveHoldStrangers(path, true);
        QVERIFY(platform::LoadHoldStrangers(path));

        // A file far too large to be a setting is not one: it holds.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first line alone would mean "do not hold". At 10009 bytes the file is refused whole,
        // so that line does not count.
        file.write("hold=off\n" + QByteArray(10000, '\n'));
        file.close();
        QVERIFY(platform::LoadHoldStrangers(path));
    }

    void aFolderThatCannotBeMadeIsAnError()
    {
        // A plain file stands where a folder is needed, so the folders below it cannot be made.
        QFile blocker(m_dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(
            platform::FileError,
            platform::SaveHoldStrangers(m_dir.filePath("blocked/vimlo/held-mail.conf").toStdString(), false));
    }
};

QTEST_GUILESS_MAIN(HeldMailSettingTest)
#include "HeldMailSettingTest.moc"
