// The real program on an X display of its own, with a window manager that
// is ready before it, starts together with it, starts once its window shows,
// or holds its map request until it hears more, and with none at all: each
// time the start screen must come on the screen, and the program must end
// cleanly when told to. The screen is read back pixel by pixel.

#include "LateWindowManager.h"
#include "TestDisplay.h"
#include "model/Stores.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace
{

// How long the start screen may take with a sanitized build on a busy
// machine; a start that goes wrong never shows it.
constexpr auto kShowLimit = 30s;
constexpr auto kManagerLimit = 10s;

// Where the start screen shows on a 1280 x 800 screen, outside the splash
// (500 x 312, centred): the white header band, the line under it, the blue
// below, and the white inside the start screen's list of children.
struct Probe
{
    int x;
    int y;
    QColor colour;
};
const Probe kStartScreen[] = {
    {8, 80, QColor(255, 255, 255)},
    {8, 167, QColor(33, 81, 140)},
    {8, 700, QColor(73, 121, 180)},
    {1100, 700, QColor(255, 255, 255)},
};

bool ShowsStartScreen(const CTestDisplay& display)
{
    for (const Probe& probe : kStartScreen)
    {
        if (display.PixelAt(probe.x, probe.y) != probe.colour)
            return false;
    }
    return true;
}

bool WaitForStartScreen(const CTestDisplay& display)
{
    QElapsedTimer waited;
    waited.start();
    while (!ShowsStartScreen(display))
    {
        if (waited.elapsed() > std::chrono::milliseconds(kShowLimit).count())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString Described(const CTestDisplay& display)
{
    QStringList seen;
    for (const Probe& probe : kStartScreen)
        seen << QStringLiteral("(%1, %2) %3")
                    .arg(probe.x)
                    .arg(probe.y)
                    .arg(display.PixelAt(probe.x, probe.y).name());
    return seen.join(QStringLiteral(", "));
}

// A data folder with one child who uses this machine.
bool MakeDataFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    CSession session;
    session.SetFileName(QFile::encodeName(folder + "/scratch.vimlo").toStdString());
    CUserList users(session);
    users.SetFileName(QFile::encodeName(folder + "/userlist.vimlo").toStdString());
    auto user = std::make_unique<CUser>();
    user->SetName("Ola");
    user->SetEmail("ola@skole.test");
    user->SetLanguage("Norsk");
    user->SetLocal(true, 0);
    users.Add(std::move(user));
    users.Save();
    return QFile::remove(folder + "/scratch.vimlo");
}

void StartProgram(QProcess& vimlo, const CTestDisplay& display, const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromLatin1(display.Name()));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // No session bus: libdbus would fork the program to start one, and a
    // fork beside the program's other threads can hang a sanitized build.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    vimlo.setProcessEnvironment(env);
    vimlo.setProcessChannelMode(QProcess::ForwardedChannels);
    vimlo.start(QStringLiteral(VIMLO_PROGRAM_DIR "/vimlo"),
                {QStringLiteral("--data"), home.filePath(QStringLiteral("Vimlo for Ærø og Åsa"))});
}

enum class Manager
{
    None,
    ReadyBefore,   // openbox, mapping windows before the program starts
    StartsWith,    // openbox, started `delay` after the program
    StartsAfter,   // openbox, started once the start screen shows
    HoldsRequests, // CLateWindowManager, before the program starts
};

} // namespace

Q_DECLARE_METATYPE(Manager)

class WindowManagerStartTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase()
    {
        for (const char* tool : {"Xvfb", "openbox"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: tools/setup.sh installs it").arg(tool)));
    }

    void startScreenComesOnTheScreen_data()
    {
        QTest::addColumn<Manager>("manager");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("no window manager") << Manager::None << 0;
        QTest::newRow("window manager ready before") << Manager::ReadyBefore << 0;
        QTest::newRow("window manager started with the program") << Manager::StartsWith << 0;
        QTest::newRow("window manager started a moment after") << Manager::StartsWith << 300;
        QTest::newRow("window manager started once the screen shows") << Manager::StartsAfter << 0;
        QTest::newRow("window manager holding the map request") << Manager::HoldsRequests << 0;
    }

    void startScreenComesOnTheScreen()
    {
        QFETCH(Manager, manager);
        QFETCH(int, delayMs);
        const CTestDisplay display;
        QVERIFY2(display.IsUp(), "Xvfb did not start");
        QTemporaryDir home;
        QVERIFY(MakeDataFolder(home.filePath(QStringLiteral("Vimlo for Ærø og Åsa"))));

        QProcess openbox;
        QProcessEnvironment managerEnv = QProcessEnvironment::systemEnvironment();
        managerEnv.insert("DISPLAY", QString::fromLatin1(display.Name()));
        managerEnv.insert("XDG_CONFIG_HOME", home.filePath("config"));
        openbox.setProcessEnvironment(managerEnv);
        openbox.setProcessChannelMode(QProcess::ForwardedChannels);
        std::unique_ptr<CLateWindowManager> late;
        if (manager == Manager::ReadyBefore)
        {
            openbox.start(QStringLiteral("openbox"), {});
            QVERIFY(display.WaitUntilManagerMaps(kManagerLimit));
        }
        if (manager == Manager::HoldsRequests)
        {
            late = std::make_unique<CLateWindowManager>(display.Name().constData());
            QVERIFY(late->IsRunning());
        }

        QProcess vimlo;
        StartProgram(vimlo, display, home);
        QVERIFY(vimlo.waitForStarted());
        if (manager == Manager::StartsWith)
        {
            QTest::qWait(delayMs);
            openbox.start(QStringLiteral("openbox"), {});
        }
        QVERIFY2(WaitForStartScreen(display), qPrintable(Described(display)));
        if (manager == Manager::HoldsRequests)
            QVERIFY(late->GetMapped() > 0);
        if (manager == Manager::None || manager == Manager::StartsAfter)
            QVERIFY(display.HasUnframedWindow("Vimlo"));
        if (manager == Manager::StartsAfter)
        {
            openbox.start(QStringLiteral("openbox"), {});
            QVERIFY(display.WaitUntilManagerMaps(kManagerLimit));
            // Taken into the manager's frame, and painted again there.
            QTRY_VERIFY_WITH_TIMEOUT(!display.HasUnframedWindow("Vimlo"), 10000);
            QVERIFY2(WaitForStartScreen(display), qPrintable(Described(display)));
        }
        if (manager == Manager::StartsWith)
        {
            // The manager took the program's window over rather than leave it be.
            QVERIFY(display.WaitUntilManagerMaps(kManagerLimit));
            QTRY_VERIFY_WITH_TIMEOUT(!display.HasUnframedWindow("Vimlo"), 10000);
            QVERIFY2(WaitForStartScreen(display), qPrintable(Described(display)));
        }

        // Told to end, as at logging out: it ends as after quit.
        vimlo.terminate();
        QVERIFY(vimlo.waitForFinished(30000));
        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), 0);
        if (openbox.state() != QProcess::NotRunning)
        {
            openbox.terminate();
            QVERIFY(openbox.waitForFinished());
        }
    }
};

QTEST_GUILESS_MAIN(WindowManagerStartTest)
#include "WindowManagerStartTest.moc"
