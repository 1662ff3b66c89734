// The school's settings for every user of a computer: found through
// XDG_CONFIG_DIRS, the defaults for a user without files of her own, and
// what the school locked read from the school alone.

#include "platform/settings/SchoolSettings.h"
#include "platform/settings/AccessSettings.h"
#include "platform/settings/AdultPin.h"
#include "platform/settings/HeldMailSetting.h"
#include "platform/settings/SpeechSettings.h"

#include "common/TestConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class SchoolSettingsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestConfigFolder> m_config;
    std::unique_ptr<TestConfigFolder> m_system;

    QString School(const QString& name) const { return m_dir->filePath("school/vimlo/" + name); }
    QString Own(const QString& name) const { return m_dir->filePath("config/vimlo/" + name); }

  private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_config = std::make_unique<TestConfigFolder>(m_dir->filePath("config"));
        m_system =
            std::make_unique<TestConfigFolder>(m_dir->filePath("school"), TestConfigFolder::kSystemFolders);
    }
    void cleanup()
    {
        m_system.reset();
        m_config.reset();
    }

    void theFoldersComeFromTheVariable_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("empty: /etc/xdg") << QByteArray() << QStringList{"/etc/xdg/vimlo"};
        QTest::newRow("two, first first") << QByteArray("/a:/b") << QStringList{"/a/vimlo", "/b/vimlo"};
        QTest::newRow("relative and empty entries passed over")
            << QByteArray("rel::/b:") << QStringList{"/b/vimlo"};
    }
    void theFoldersComeFromTheVariable()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QStringList, folders);
        const TestConfigFolder set(QString::fromLocal8Bit(variable), TestConfigFolder::kSystemFolders);
        QStringList found;
        for (const std::string& folder : platform::SchoolFolders())
            found << QString::fromStdString(folder);
        QCOMPARE(found, folders);
    }

    // Which file a setting is read from, and so what the program does.
    void theSettingReadComesFromTheRightFile_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("own");    // the user has "hold=off"
        QTest::addColumn<bool>("school"); // the school has "hold=on"
        QTest::addColumn<bool>("hold");
        // The defaults hold, so the user's "off" shows who won.
        QTest::newRow("neither: the default") << false << false << false << true;
        QTest::newRow("the user's own") << false << true << false << false;
        QTest::newRow("the school's for a user without her own") << false << false << true << true;
        QTest::newRow("the user's own over the school's") << false << true << true << false;
        QTest::newRow("locked: the school's over the user's") << true << true << true << true;
        QTest::newRow("locked with no school file: the default, not the user's")
            << true << true << false << true;
    }
    void theSettingReadComesFromTheRightFile()
    {
        QFETCH(bool, locked);
        QFETCH(bool, own);
        QFETCH(bool, school);
        QFETCH(bool, hold);
        if (own)
            Write(Own("held-mail.conf"), "hold=off\n");
        if (school)
            Write(School("held-mail.conf"), "hold=on\n");
        Write(School("school.conf"), locked ? "locked=held-mail\n" : "locked=speech\n");
        QCOMPARE(platform::LoadHoldStrangers(platform::HeldMailSettingReadPath()), hold);
        // Saving always writes the user's own file.
        QCOMPARE(QString::fromStdString(platform::HeldMailSettingPath()), Own("held-mail.conf"));
    }

    // Each file is looked for in the folders in order; the first found wins.
    void theFirstFolderWithTheFileWins()
    {
        const TestConfigFolder set(m_dir->filePath("first") + ":" + m_dir->filePath("second"),
                                   TestConfigFolder::kSystemFolders);
        Write(m_dir->filePath("second/vimlo/speech.conf"), "speech=off\nrate=90\n");
        Write(m_dir->filePath("second/vimlo/access.conf"), "scanning=on\n");
        Write(m_dir->filePath("first/vimlo/access.conf"), "scanning=off\ntap=off\n");
        QCOMPARE(platform::LoadSpeechSettings(platform::SpeechSettingsReadPath()),
                 (platform::CSpeechSettings{false, 90}));
        const platform::CAccessSettings access =
            platform::LoadAccessSettings(platform::AccessSettingsReadPath());
        QVERIFY(!access.scanning);
        QVERIFY(!access.tapToPlace);
    }

    // A PIN the school set applies to a user without one, and when locked
    // over her own.
    void theSchoolsPin()
    {
        platform::CAdultPin(School("adult-pin").toStdString()).Set("4321");
        QVERIFY(platform::CAdultPin(platform::AdultPinReadPath()).Matches("4321"));
        platform::CAdultPin(platform::AdultPinPath()).Set("1111");
        QVERIFY(platform::CAdultPin(platform::AdultPinReadPath()).Matches("1111"));
        Write(School("school.conf"), "locked=pin\n");
        QVERIFY(platform::CAdultPin(platform::AdultPinReadPath()).Matches("4321"));
    }

    void readingSchoolConf_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<QString>("pop3");
        QTest::addColumn<int>("locks");
        QTest::addColumn<bool>("problem");
        QTest::newRow("servers and every lock")
            << QByteArray(
                   "smtp=smtp.skolen.no\npop3 = imaps://imap.skolen.no\r\nlocked=servers, held-mail,speech ,"
                   "access,pin\n")
            << "smtp.skolen.no"
            << "imaps://imap.skolen.no" << 5 << false;
        QTest::newRow("comments, as in the shipped example")
            << QByteArray("# smtp=x\n#locked=servers\n  # pop3=y\npop3=p\n") << ""
            << "p" << 0 << false;
        QTest::newRow("nothing locked") << QByteArray("smtp=s\n") << "s"
                                        << "" << 0 << false;
        QTest::newRow("an unknown lock is told, the others kept")
            << QByteArray("locked=servers,printer\n") << ""
            << "" << 1 << true;
    }
    void readingSchoolConf()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, smtp);
        QFETCH(QString, pop3);
        QFETCH(int, locks);
        QFETCH(bool, problem);
        Write(School("school.conf"), text);
        const platform::CSchoolSettings school = platform::LoadSchoolSettings();
        QCOMPARE(QString::fromStdString(school.smtpServer), smtp);
        QCOMPARE(QString::fromStdString(school.pop3Server), pop3);
        QCOMPARE(static_cast<int>(school.locked.size()), locks);
        QCOMPARE(!school.problem.empty(), problem);
    }

    // A school file the program cannot read gives no school settings and says so.
    void anUnreadableSchoolFileIsTold()
    {
        Write(School("school.conf"), QByteArray(5000, 'x'));
        const platform::CSchoolSettings school = platform::LoadSchoolSettings();
        QVERIFY(school.locked.empty());
        QVERIFY(school.smtpServer.empty());
        QVERIFY(QString::fromStdString(school.problem).contains("kunne ikke leses"));
        QVERIFY(platform::CSchoolSettings().problem.empty());
    }
};

QTEST_APPLESS_MAIN(SchoolSettingsTest)
#include "SchoolSettingsTest.moc"
