// The whole run with an adult PIN set: "Programoppsett" and "Avslutt" on the
// start screen ask for it, with real clicks; a wrong PIN keeps the child's
// world, three wrong ones wait (the clock moved on instead of waiting), the
// right one opens. Logging out needs no PIN.

#include "app/VimloApp.h"
#include "app/VimloDlg.h"
#include "model/Stores.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/settings/AdultPin.h"
#include "screens/start/StartScreen.h"
#include "users/AdultLockDlg.h"
#include "users/UserSetupDlg.h"
#include "widgets/PictureButton.h"

#include "common/QuietMessages.h"
#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/WindowPointer.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <optional>

namespace
{

constexpr std::time_t kStart = 1'750'000'000;
constexpr const char* kPin = "4711";

// The main window on the start screen, when it is the window in front.
CStartScreen* StartScreenInFront()
{
    auto* dialog = qobject_cast<CVimloDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || dialog->GetScreen(screens::Start) == nullptr)
        return nullptr;
    return static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
}

template <typename Dialog> Dialog* InFront()
{
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

bool DigitsEnabled(QWidget* lock)
{
    return lock->findChild<QPushButton*>("digit0")->isEnabled();
}

} // namespace

class AdultLockFlowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Folder() const { return m_dir.path() + "/"; }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        InstallRecordingSound();
        InstallRecordingSpeech();
        QVERIFY(QDir(m_dir.path()).mkpath("Languages"));
        QFile language(m_dir.filePath("Languages/norsk.language"));
        QVERIFY(language.open(QIODevice::WriteOnly));
        language.write("Norsk\napple eple\n");
    }

    // Each row is what an adult (or a child) does, one step after the other
    // as the windows come up, and what the lock said at each of its steps.
    //   quit, setup       click "Avslutt" or "Programoppsett" on the start screen
    //   pin:N             give PIN N on the lock's digit buttons and OK
    //   cancel            Avbryt on the lock
    //   wait              (the lock's digits are off) the clock moves a minute on
    //   setup-ok          OK in the user set-up
    //   sigterm           the program is told to end (logging out), the lock open
    void theStartScreenAsksForThePin_data()
    {
        QTest::addColumn<bool>("pinSet");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("seen");
        const QString quit = "Bare en voksen kan avslutte Vimlo.";
        const QString setup = "Programoppsett er bare for voksne.";
        const QString wrong2 =
            QString::fromUtf8("Det var ikke riktig PIN-kode. Prøv igjen, du har 2 forsøk til.");
        const QString wrong1 =
            QString::fromUtf8("Det var ikke riktig PIN-kode. Prøv igjen, du har 1 forsøk til.");
        const QString waiting = QString::fromUtf8(
            "Det var ikke riktig PIN-kode tre ganger. Vent litt: du kan prøve igjen om 60 sekunder.");
        const QString again = QString::fromUtf8("Nå kan du prøve igjen.");

        QTest::newRow("no PIN: Avslutt ends at once") << false << QStringList{"quit"} << QStringList{};
        QTest::newRow("no PIN: Programoppsett opens at once")
            << false << QStringList{"setup", "setup-ok", "quit"} << QStringList{"set-up"};
        QTest::newRow("Avslutt, the right PIN")
            << true << QStringList{"quit", "pin:4711"} << QStringList{quit + " | "};
        QTest::newRow("Avslutt, a wrong PIN, then the right one")
            << true << QStringList{"quit", "pin:1234", "pin:4711"}
            << QStringList{quit + " | ", quit + " | " + wrong2};
        QTest::newRow("Avslutt, cancelled: the child's world stays")
            << true << QStringList{"quit", "cancel", "quit", "pin:4711"}
            << QStringList{quit + " | ", quit + " | "};
        QTest::newRow("Avslutt, three wrong, the wait, then the right one")
            << true << QStringList{"quit", "pin:1111", "pin:2222", "pin:3333", "wait", "pin:4711"}
            << QStringList{quit + " | ", quit + " | " + wrong2, quit + " | " + wrong1, quit + " | " + waiting,
                           quit + " | " + again};
        QTest::newRow("the wait goes on when asked again")
            << true << QStringList{"quit", "pin:1111", "pin:2222", "pin:3333", "cancel",  "setup",
                                   "wait", "pin:4711", "setup-ok", "quit",     "pin:4711"}
            << QStringList{quit + " | ",
                           quit + " | " + wrong2,
                           quit + " | " + wrong1,
                           quit + " | " + waiting,
                           setup + " | " + waiting,
                           setup + " | " + again,
                           "set-up",
                           quit + " | "};
        QTest::newRow("Programoppsett, a wrong PIN, then cancelled")
            << true << QStringList{"setup", "pin:0000", "cancel", "quit", "pin:4711"}
            << QStringList{setup + " | ", setup + " | " + wrong2, quit + " | "};
        QTest::newRow("Programoppsett, the right PIN")
            << true << QStringList{"setup", "pin:4711", "setup-ok", "quit", "pin:4711"}
            << QStringList{setup + " | ", "set-up", quit + " | "};
        QTest::newRow("logging out with the lock open needs no PIN")
            << true << QStringList{"quit", "pin:9999", "sigterm"}
            << QStringList{quit + " | ", quit + " | " + wrong2};
    }

    void theStartScreenAsksForThePin()
    {
        QFETCH(bool, pinSet);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, seen);
        const platform::CAdultPin pin(platform::AdultPinPath());
        pin.Remove();
        if (pinSet)
            pin.Set(kPin);
        std::optional<platform::FixedClock> clock;
        clock.emplace(kStart);
        QuietMessages quiet; // this installation has no symbol pictures
        QFile::remove(m_dir.filePath("configuration.vimlo"));

        QStringList saw;
        qsizetype next = 0;
        QString problem;
        QTimer driver;
        connect(&driver, &QTimer::timeout,
                [&]
                {
                    if (next == steps.size())
                        return;
                    const QString step = steps[next];
                    auto* lock = InFront<users::CAdultLockDlg>();
                    if (step == "quit" || step == "setup")
                    {
                        CStartScreen* start = StartScreenInFront();
                        if (start == nullptr)
                            return;
                        ++next;
                        // The click returns only when what it opens has closed, and
                        // this timer does not fire again before its call returns.
                        QAbstractButton* button = step == "quit"
                                                      ? start->findChild<CPictureButton*>("quit")
                                                      : start->findChild<CPictureButton*>("userSetup");
                        QTimer::singleShot(0, button, [button] { ClickButton(button); });
                    }
                    else if (step == "setup-ok")
                    {
                        auto* setupDialog = InFront<users::CUserSetupDlg>();
                        if (setupDialog == nullptr)
                            return;
                        ++next;
                        saw << "set-up";
                        ClickButton(setupDialog->findChild<QPushButton*>("ok"));
                    }
                    else if (lock != nullptr)
                    {
                        const bool waiting = !DigitsEnabled(lock);
                        if (step.startsWith("pin:") && waiting)
                            return; // the countdown's tick may come first
                        ++next;
                        saw << lock->findChild<QLabel*>("why")->text() + " | " +
                                   lock->findChild<QLabel*>("message")->text();
                        if (step.startsWith("pin:"))
                        {
                            for (const QChar digit : step.mid(4))
                                ClickButton(lock->findChild<QPushButton*>(QStringLiteral("digit") + digit));
                            ClickButton(lock->findChild<QPushButton*>("ok"));
                        }
                        else if (step == "cancel")
                            ClickButton(lock->findChild<QPushButton*>("cancel"));
                        else if (step == "wait")
                        {
                            if (!waiting)
                                problem = "the lock did not wait";
                            clock.emplace(kStart + 60);
                        }
                        else if (step == "sigterm")
                            std::raise(SIGTERM);
                    }
                });
        driver.start(10);
        // Should a step never find its window, the run is ended from outside all the same.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout,
                [&]
                {
                    problem = QString("stuck before step %1 of %2").arg(next).arg(steps.join(' '));
                    std::raise(SIGTERM);
                });
        watchdog.start(60000);
        CVimloApp app;
        const int exitCode = app.InitInstance(Folder());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(exitCode, 0);
        QCOMPARE(next, steps.size());
        QCOMPARE(saw, seen);
        // The run ended as after Avslutt: the configuration was saved.
        QVERIFY(QFile::exists(m_dir.filePath("configuration.vimlo")));
        // The PIN is still set afterwards, and still the same.
        QCOMPARE(pin.IsSet(), pinSet);
        QCOMPARE(pin.Matches(kPin), pinSet);
    }
};

QTEST_MAIN(AdultLockFlowTest)
#include "AdultLockFlowTest.moc"
