// The real program, started as a separate process from another folder and
// walked with the pointer by the test input plugin: a user, Next (the
// page-turn sound plays, the chosen name is spoken), Back, Avslutt. It must
// end cleanly and keep every store in its own folder, with or without the
// voices installed.

#include "model/Stores.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

std::unique_ptr<CUser> MakeUser(const char* name)
{
    auto user = std::make_unique<CUser>();
    user->SetName(name);
    user->SetEmail(std::string(name) + "@skole.test");
    user->SetLanguage("Norsk");
    user->SetLocal(true, 0);
    return user;
}

// Copies the program and what ships beside it, leaving out the stores of
// earlier runs.
bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
    {
        if (entry.fileName().contains(".vimlo"))
            continue;
        const QString target = to + "/" + entry.fileName();
        if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

class ProgramRunTest : public QObject
{
    Q_OBJECT

  private slots:
    void quitsCleanlyAfterPlayingSoundsAndKeepsStoresBesideTheProgram_data()
    {
        QTest::addColumn<bool>("voices");
        QTest::newRow("with the voices") << true;
        // espeak-ng finds an empty data folder: speech stays silent, no box waits for an answer.
        QTest::newRow("without the voices") << false;
    }

    void quitsCleanlyAfterPlayingSoundsAndKeepsStoresBesideTheProgram()
    {
        QFETCH(bool, voices);
        QTemporaryDir program;
        QTemporaryDir elsewhere;
        QVERIFY(program.isValid() && elsewhere.isValid());
        // The executable itself must be in the folder: the program finds its
        // files beside its own file.
        QVERIFY(CopyFolder(VIMLO_PROGRAM_DIR, program.path()));
        QVERIFY(QFile::exists(program.filePath("vimlo")));
        QVERIFY(QFile::exists(program.filePath("Sounds/next.wav")));
        {
            CSession session;
            session.SetFileName(elsewhere.filePath("scratch.vimlo").toStdString());
            CUserList users(session);
            users.SetFileName(program.filePath("userlist.vimlo").toStdString());
            users.Add(MakeUser("Ola"));
            users.Add(MakeUser("Kari"));
            users.Save();
            QFile::remove(elsewhere.filePath("scratch.vimlo"));
        }

        // A screen as large as a small laptop's, so that the whole window fits.
        QFile screen(elsewhere.filePath("screen.json"));
        QVERIFY(screen.open(QIODevice::WriteOnly));
        screen.write(R"({"windowFrameMargins": false, "screens": [{"name": "s", "x": 0, "y": 0,
                        "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screen.close();

        QProcess vimlo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Named relative to the working directory: Qt reads this variable as
        // Latin-1, so a folder named with æ, ø or å would not be found.
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=screen.json");
        env.insert("QT_QPA_GENERIC_PLUGINS", "vimlowalker");
        env.insert("QT_PLUGIN_PATH", VIMLO_WALKER_PLUGINS);
        env.insert("XDG_CONFIG_HOME", elsewhere.filePath("config"));
        if (!voices)
        {
            QVERIFY(QDir(elsewhere.path()).mkpath("espeak/espeak-ng-data"));
            env.insert("ESPEAK_DATA_PATH", elsewhere.filePath("espeak"));
        }
        vimlo.setProcessEnvironment(env);
        vimlo.setWorkingDirectory(elsewhere.path());
        vimlo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vimlo.start(program.filePath("vimlo"), {});
        QVERIFY2(vimlo.waitForStarted(), qPrintable(vimlo.errorString()));
        QVERIFY(vimlo.waitForFinished(120000));

        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), 0);
        // Quitting saved the configuration beside the program, and nothing
        // was written where the program was started from.
        QVERIFY(QFile::exists(program.filePath("configuration.vimlo")));
        QCOMPARE(QDir(elsewhere.path()).entryList({"*.vimlo", "*.bmp"}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(ProgramRunTest)
#include "ProgramRunTest.moc"
