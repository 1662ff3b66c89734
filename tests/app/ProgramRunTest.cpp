// The real program, started as a separate process from another folder and
// walked with the pointer by the test input plugin: a user, Next (the
// page-turn sound plays, the chosen name is spoken), Back, Avslutt. It must
// end cleanly and keep every store in its own folder, with or without the
// voices installed. Only one copy runs per program folder, and a copy told to
// end from outside (logging out, its window destroyed) ends as Avslutt does.

#include "app/VimloApp.h"
#include "model/Stores.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>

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

// A program folder with the program, what ships beside it and two users.
bool MakeProgramFolder(const QString& folder)
{
    if (!CopyFolder(VIMLO_PROGRAM_DIR, folder) || !QFile::exists(folder + "/vimlo"))
        return false;
    CSession session;
    session.SetFileName((folder + "/scratch.vimlo").toStdString());
    CUserList users(session);
    users.SetFileName(QFile::encodeName(folder + "/userlist.vimlo").toStdString());
    users.Add(MakeUser("Ola"));
    users.Add(MakeUser("Kari"));
    users.Save();
    return QFile::remove(folder + "/scratch.vimlo");
}

// The program, started from `folder` under the offscreen platform with the
// walker doing `walk` (empty: the walk to Avslutt).
void StartProgram(QProcess& vimlo, const QString& folder, const QTemporaryDir& elsewhere,
                  const QByteArray& walk = {})
{
    // A screen as large as a small laptop's, so that the whole window fits.
    QFile screen(elsewhere.filePath("screen.json"));
    if (screen.open(QIODevice::WriteOnly))
        screen.write(R"({"windowFrameMargins": false, "screens": [{"name": "s", "x": 0, "y": 0,
                        "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screen.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Named relative to the working directory: Qt reads this variable as
    // Latin-1, so a folder named with æ, ø or å would not be found.
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=screen.json");
    env.insert("QT_QPA_GENERIC_PLUGINS", "vimlowalker");
    env.insert("QT_PLUGIN_PATH", VIMLO_WALKER_PLUGINS);
    env.insert("XDG_CONFIG_HOME", elsewhere.filePath("config"));
    env.insert("VIMLO_WALK", QString::fromLatin1(walk));
    vimlo.setProcessEnvironment(env);
    vimlo.setWorkingDirectory(elsewhere.path());
    vimlo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vimlo.start(folder + "/vimlo", {});
}

// Waits for the walker's "ready" on the program's output.
bool WaitUntilReady(QProcess& vimlo)
{
    QByteArray out;
    while (!out.contains("ready\n"))
    {
        if (!vimlo.waitForReadyRead(60000))
            return false;
        out += vimlo.readAllStandardOutput();
    }
    return true;
}

// The libraries mapped into the running program, one mapping a line.
QByteArray MappedFiles(const QProcess& vimlo)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(vimlo.processId()));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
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

    // Two copies on one program folder (one whose path has æøå and spaces):
    // the second says so and ends without touching the stores; the first runs
    // on. A copy that crashed leaves no lock behind.
    void secondCopyInTheSameFolderSaysSoAndEnds()
    {
        QTemporaryDir top;
        QTemporaryDir elsewhere;
        QVERIFY(top.isValid() && elsewhere.isValid());
        const QString folder = top.filePath(QString::fromUtf8("Vimlo for små barn æøå"));
        QVERIFY(MakeProgramFolder(folder));
        const QByteArray users = [&]
        {
            QFile file(folder + "/userlist.vimlo");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        QProcess first;
        StartProgram(first, folder, elsewhere, "started");
        QVERIFY(WaitUntilReady(first));

        QProcess second;
        StartProgram(second, folder, elsewhere, "answer");
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()).trimmed(),
                 QString::fromLatin1(kAlreadyRunning));
        QCOMPARE(first.state(), QProcess::Running);

        // The first copy crashes; the next start runs as usual.
        first.kill();
        QVERIFY(first.waitForFinished(60000));
        QProcess third;
        StartProgram(third, folder, elsewhere, "started");
        QVERIFY(WaitUntilReady(third));
        // Nothing has played or spoken yet: the sound module, Qt's multimedia
        // and espeak-ng are not loaded before the first sound, nor OpenSSL
        // before the first TLS connection.
        const QByteArray mapped = MappedFiles(third);
        QVERIFY(mapped.contains("libQt6Core"));
        QVERIFY(!mapped.contains("libvimlo_sound"));
        QVERIFY(!mapped.contains("libQt6Multimedia"));
        QVERIFY(!mapped.contains("libespeak-ng"));
        QVERIFY(!mapped.contains("libssl"));
        QVERIFY(!mapped.contains("libcrypto"));
        QCOMPARE(::kill(static_cast<pid_t>(third.processId()), SIGTERM), 0);
        QVERIFY(third.waitForFinished(60000));
        QCOMPARE(third.exitStatus(), QProcess::NormalExit);
        QCOMPARE(third.exitCode(), 0);
        // The second copy wrote nothing, the user list is as it was.
        QFile after(folder + "/userlist.vimlo");
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), users);
    }

    // Logging out (SIGTERM), a lost terminal (SIGHUP), Ctrl+C (SIGINT) and a
    // main window destroyed from outside all end the program as Avslutt does:
    // the configuration is saved and the exit status is 0.
    void endsAsAvsluttDoesWhenToldFromOutside_data()
    {
        QTest::addColumn<int>("signalNumber"); // 0: the main window is destroyed
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("window destroyed") << 0;
    }

    void endsAsAvsluttDoesWhenToldFromOutside()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir program;
        QTemporaryDir elsewhere;
        QVERIFY(program.isValid() && elsewhere.isValid());
        QVERIFY(MakeProgramFolder(program.path()));
        QProcess vimlo;
        StartProgram(vimlo, program.path(), elsewhere, signalNumber != 0 ? "wait" : "destroy");
        QVERIFY(WaitUntilReady(vimlo));
        // Next has played the page-turn sound through the sound module.
        QVERIFY(MappedFiles(vimlo).contains("libvimlo_sound"));
        // Written at start; the end must write it again.
        QVERIFY(QFile::remove(program.filePath("configuration.vimlo")));
        if (signalNumber != 0)
            QCOMPARE(::kill(static_cast<pid_t>(vimlo.processId()), signalNumber), 0);
        QVERIFY(vimlo.waitForFinished(60000));
        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), 0);
        QFile config(program.filePath("configuration.vimlo"));
        QVERIFY(config.open(QIODevice::ReadOnly));
        // The id counter, past the two users' ids and the symbols' of this run.
        const QByteArray saved = config.readAll();
        QVERIFY(saved.size() >= 6);
        QVERIFY(qFromLittleEndian<quint32>(saved.constData()) > 3);
    }
};

QTEST_GUILESS_MAIN(ProgramRunTest)
#include "ProgramRunTest.moc"
