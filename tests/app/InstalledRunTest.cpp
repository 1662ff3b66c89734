// The program as cmake --install lays it out, started as a family's desktop
// starts it: a fresh home folder, the launcher's bare command, walked with
// the pointer by the test input plugin. The shipped files are read from the
// install folder, which stays as it was; the family's data goes to the
// user's data folder, or to the folder --data names, and --import brings an
// earlier program folder's stores and pictures in on the first start.

#include "model/Session.h"
#include "model/User.h"
#include "model/UserList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `folder` with its size and time, to see that nothing changed.
QStringList Listing(const QString& folder)
{
    QStringList all;
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        files.next();
        const QFileInfo info = files.fileInfo();
        all << QStringLiteral("%1 %2 %3")
                   .arg(info.filePath())
                   .arg(info.size())
                   .arg(info.lastModified().toMSecsSinceEpoch());
    }
    all.sort();
    return all;
}

} // namespace

class InstalledRunTest : public QObject
{
    Q_OBJECT

  private:
    QTemporaryDir m_prefix;
    QStringList m_installed;

    // Starts the installed program with `arguments` in a fresh home folder
    // below `top`, the walker doing `walk`.
    void Start(QProcess& vimlo, const QTemporaryDir& top, const QStringList& arguments,
               const QByteArray& walk, bool xdgDataHome)
    {
        QFile screen(top.filePath("screen.json"));
        if (!screen.exists() && screen.open(QIODevice::WriteOnly))
            screen.write(R"({"windowFrameMargins": false, "screens": [{"name": "s", "x": 0, "y": 0,
                        "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screen.close();
        QDir().mkpath(top.filePath("home"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=screen.json");
        env.insert("QT_QPA_GENERIC_PLUGINS", "vimlowalker");
        env.insert("QT_PLUGIN_PATH", VIMLO_WALKER_PLUGINS);
        env.insert("HOME", top.filePath("home"));
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_DATA_HOME");
        if (xdgDataHome)
            env.insert("XDG_DATA_HOME", top.filePath("xdg"));
        env.insert("VIMLO_WALK", QString::fromLatin1(walk));
        vimlo.setProcessEnvironment(env);
        vimlo.setWorkingDirectory(top.path());
        vimlo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // As the launcher starts it: by the executable's path, from elsewhere.
        vimlo.start(m_prefix.filePath("bin/vimlo"), arguments);
    }

    static bool WaitUntilReady(QProcess& vimlo)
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

  private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedChannels);
        install.start(VIMLO_CMAKE, {"--install", VIMLO_BUILD_DIR, "--prefix", m_prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QCOMPARE(install.exitCode(), 0);
        m_installed = Listing(m_prefix.path());
    }

    // The standard places: the executable, the shipped files, the module,
    // the launcher, the icon in every freedesktop size, the AppStream data,
    // the changelog and the manual page.
    void laysOutTheProgram_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* file :
             {"bin/vimlo", VIMLO_INSTALL_MODULEDIR "/libvimlo_sound.so",
              VIMLO_INSTALL_SHIPPEDDIR "/Symbols/food_apple.bmp",
              VIMLO_INSTALL_SHIPPEDDIR "/Languages/norsk.language",
              VIMLO_INSTALL_SHIPPEDDIR "/Sounds/next.wav",
              VIMLO_INSTALL_SHIPPEDDIR "/Fonts/Andika-Regular.ttf",
              VIMLO_INSTALL_SHIPPEDDIR "/LICENSES/FluentEmoji-MIT.txt",
              VIMLO_INSTALL_SHIPPEDDIR "/unknown.bmp", "share/applications/no.vimlo.Vimlo.desktop",
              "share/metainfo/no.vimlo.Vimlo.metainfo.xml", "share/icons/hicolor/scalable/apps/vimlo.svg",
              "share/doc/vimlo/copyright", "share/doc/vimlo/changelog.gz", "share/man/man1/vimlo.1.gz"})
            QTest::newRow(file) << QString(file);
        for (int size : {16, 24, 32, 48, 64, 128, 256})
        {
            const QString icon = QStringLiteral("share/icons/hicolor/%1x%1/apps/vimlo.png").arg(size);
            QTest::newRow(qPrintable(icon)) << icon;
        }
    }
    void laysOutTheProgram()
    {
        QFETCH(QString, file);
        QVERIFY2(QFileInfo(m_prefix.filePath(file)).isFile(), qPrintable(file));
        if (file.endsWith(".png"))
        {
            const int size = file.section('/', 3, 3).section('x', 0, 0).toInt();
            QCOMPARE(QImage(m_prefix.filePath(file)).size(), QSize(size, size));
        }
    }

    // A fresh home: the program first offers to import an earlier Vimlo
    // folder (the walker says no), starts with no users, Avslutt ends it with
    // 0, and the configuration is in ~/.local/share/vimlo, nowhere else. The
    // next start does not ask again.
    void freshHomeKeepsItsDataInTheUsersDataFolder()
    {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        QProcess vimlo;
        Start(vimlo, top, {}, "quit", false);
        QVERIFY(vimlo.waitForFinished(120000));
        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), 0);
        QVERIFY(vimlo.readAllStandardOutput().contains("import offered\n"));
        const QString data = top.filePath("home/.local/share/vimlo");
        QVERIFY(QFile::exists(data + "/configuration.vimlo"));
        QVERIFY(QFile::exists(data + "/userlist.vimlo"));
        QCOMPARE(Read(data + "/first-start.conf"), QByteArray("import=declined\n"));
        QCOMPARE(Listing(m_prefix.path()), m_installed);
        QCOMPARE(QDir(top.path()).entryList({"*.vimlo", "*.lock"}, QDir::Files), QStringList());

        QProcess again;
        Start(again, top, {}, "quit", false);
        QVERIFY(again.waitForFinished(120000));
        QCOMPARE(again.exitStatus(), QProcess::NormalExit);
        QCOMPARE(again.exitCode(), 0);
        QVERIFY(!again.readAllStandardOutput().contains("import offered"));
    }

    // The first start with --import copies an earlier program folder's stores
    // and pictures into $XDG_DATA_HOME/vimlo and runs on them (the sound
    // module found in its library folder); a second --import into that used
    // folder says so and ends with 1, changing nothing.
    void importsAnEarlierProgramFolderOnce()
    {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString old = top.filePath(QString::fromUtf8("gamle Vimlo \u00e6\u00f8\u00e5"));
        QVERIFY(QDir().mkpath(old + "/Pictures"));
        QVERIFY(QFile::copy(m_prefix.filePath(VIMLO_INSTALL_SHIPPEDDIR "/WriteIcon.bmp"),
                            old + "/Pictures/ola.bmp"));
        {
            CSession session;
            session.SetFileName(QFile::encodeName(old + "/configuration.vimlo").toStdString());
            CUserList users(session);
            users.SetFileName(QFile::encodeName(old + "/userlist.vimlo").toStdString());
            for (const char* name : {"Ola", "Kari"})
            {
                auto user = std::make_unique<CUser>();
                user->SetName(name);
                user->SetEmail(std::string(name) + "@skole.test");
                user->SetLanguage("Norsk");
                user->SetLocal(true, 0);
                user->SetPath(name[0] == 'O' ? "Pictures/ola.bmp" : "");
                users.Add(std::move(user));
            }
            users.Save();
            session.Save();
        }
        const QByteArray users = Read(old + "/userlist.vimlo");

        QProcess vimlo;
        Start(vimlo, top, {"--import", old}, "wait", true);
        QVERIFY(WaitUntilReady(vimlo));
        QFile maps(QStringLiteral("/proc/%1/maps").arg(vimlo.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains(QFile::encodeName(
            QFileInfo(m_prefix.filePath(VIMLO_INSTALL_MODULEDIR "/libvimlo_sound.so")).canonicalFilePath())));
        QCOMPARE(::kill(static_cast<pid_t>(vimlo.processId()), SIGTERM), 0);
        QVERIFY(vimlo.waitForFinished(60000));
        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), 0);
        const QString data = top.filePath("xdg/vimlo");
        QCOMPARE(Read(data + "/userlist.vimlo"), users);
        QCOMPARE(Read(data + "/Pictures/ola.bmp"), Read(old + "/Pictures/ola.bmp"));
        QVERIFY(QFile::exists(data + "/configuration.vimlo"));
        QVERIFY(!QFile::exists(top.filePath("home/.local/share/vimlo")));

        const QStringList before = Listing(top.path());
        QProcess again;
        Start(again, top, {"--import", old}, "answer", true);
        QVERIFY(again.waitForFinished(60000));
        QCOMPARE(again.exitStatus(), QProcess::NormalExit);
        QCOMPARE(again.exitCode(), 1);
        QVERIFY(QString::fromUtf8(again.readAllStandardOutput()).contains("har allerede brukere"));
        QCOMPARE(Listing(top.path()), before);
        QCOMPARE(Listing(m_prefix.path()), m_installed);
    }

    // --data naming a folder the program cannot write in: the adult is told
    // why, before any question, and the program ends with 1, leaving nothing
    // behind. /proc takes no new file from anyone, root included.
    void refusesADataFolderItCannotWriteIn_data()
    {
        QTest::addColumn<QString>("folder"); // "" for a folder of its own made read-only
        QTest::newRow("read-only by its mode") << "";
        QTest::newRow("a file system that takes no files") << "/proc";
    }
    void refusesADataFolderItCannotWriteIn()
    {
        QFETCH(QString, folder);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        if (folder.isEmpty())
        {
            if (::geteuid() == 0)
                QSKIP("root writes in a read-only folder all the same");
            folder = top.filePath(QString::fromUtf8("delt/klasse 3b \u00e6\u00f8\u00e5"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const QStringList before = Listing(folder);
        QProcess vimlo;
        Start(vimlo, top, {"--data", folder}, "answer", true);
        QVERIFY(vimlo.waitForFinished(60000));
        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), 1);
        const QString said = QString::fromUtf8(vimlo.readAllStandardOutput());
        QVERIFY2(
            said.contains(QString::fromUtf8("Vimlo kan ikke skrive i mappen for sine data:\n\n") + folder),
            qPrintable(said));
        QVERIFY2(!said.contains("import offered"), qPrintable(said));
        if (folder != "/proc")
            QCOMPARE(Listing(folder), before);
        QVERIFY(!QFile::exists(top.filePath("xdg/vimlo")));
        QCOMPARE(Listing(m_prefix.path()), m_installed);
    }

    // --data: a class's folder on a shared disk, made when missing.
    void keepsItsDataInTheFolderNamed()
    {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        QProcess vimlo;
        Start(vimlo, top, {"--data", top.filePath("delt/klasse 3b")}, "quit", true);
        QVERIFY(vimlo.waitForFinished(120000));
        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), 0);
        QVERIFY(QFile::exists(top.filePath("delt/klasse 3b/configuration.vimlo")));
        QVERIFY(!QFile::exists(top.filePath("xdg/vimlo")));
        QCOMPARE(Listing(m_prefix.path()), m_installed);
    }

    // A class's folder that an earlier version left readable by every account
    // on the computer, and the adult's settings copied in readable by all: at
    // the next start the folder is its owner's alone, and so is every file in
    // it, those made before and those this run saves.
    void narrowsAFolderLeftOpenByAnEarlierVersion()
    {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString folder = top.filePath(QString::fromUtf8("delt/klasse 3b \u00e6\u00f8\u00e5"));
        const QString settings = top.filePath("home/.config/vimlo");
        QVERIFY(QDir().mkpath(folder + "/Pictures"));
        QVERIFY(QDir().mkpath(settings));
        for (const QString& file :
             {folder + "/emails.vimlo", folder + "/Pictures/ola.bmp", settings + "/speech.conf"})
        {
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        const auto modeOf = [](const QString& path)
        {
            struct stat st
            {
            };
            return ::lstat(QFile::encodeName(path).constData(), &st) == 0
                       ? QString::number(st.st_mode & 07777, 8)
                       : QString();
        };
        for (const QString& path : {folder, folder + "/Pictures", settings})
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        for (const QString& path :
             {folder + "/emails.vimlo", folder + "/Pictures/ola.bmp", settings + "/speech.conf"})
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);

        QProcess vimlo;
        Start(vimlo, top, {"--data", folder}, "quit", true);
        QVERIFY(vimlo.waitForFinished(120000));
        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), 0);
        QCOMPARE(modeOf(folder), QString("700"));
        QCOMPARE(modeOf(folder + "/Pictures"), QString("700"));
        QCOMPARE(modeOf(settings), QString("700"));
        for (const QString& file :
             {folder + "/emails.vimlo", folder + "/userlist.vimlo", folder + "/configuration.vimlo",
              folder + "/Pictures/ola.bmp", settings + "/speech.conf"})
            QCOMPARE(modeOf(file) + " " + file, "600 " + file);
    }
};

QTEST_GUILESS_MAIN(InstalledRunTest)
#include "InstalledRunTest.moc"
