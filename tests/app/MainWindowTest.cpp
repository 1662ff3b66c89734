// Start-up, the main window's navigation and header, and the start and task
// screens, driven with real mouse events as a child would.

#include "app/ScreenFactory.h"
#include "app/SplashWnd.h"
#include "app/VimloApp.h"
#include "app/VimloDlg.h"
#include "common/QuietMessages.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLock.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "screens/compose/ComposeScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include "common/Baseline.h"
#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/StepPictures.h"
#include "common/WindowPointer.h"
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <QtTest>

#include <csignal>
#include <thread>

namespace
{

std::unique_ptr<CUser> MakeUser(const char* name, bool local, const char* language = "Norsk")
{
    auto user = std::make_unique<CUser>();
    user->SetName(name);
    user->SetEmail(std::string(name) + "@skole.test");
    user->SetLanguage(language);
    user->SetLocal(local, 0);
    return user;
}

// Clicks a row of a picture list (rows are 100 pixels high).
// A screen that stands in for a later one on the writing or reading path:
// it leads on as the real one does, so the main window's navigation can be
// walked without what the later screens do.
class CStandInScreen : public CScreen
{
  public:
    CStandInScreen(int index, CStores& stores, CScreenHost& host, QWidget* parent)
        : CScreen(host, parent), m_nIndex(index), m_stores(stores)
    {
        setObjectName(QStringLiteral("screen%1").arg(index));
    }

    void OnActivate(bool) override
    {
        if (m_nIndex == screens::Send)
            Host().DisableNext(BackButton::Disable); // Back is never available on the send screen
        if (m_bChoiceMade)
            Host().EnableNext();
        else
            Host().DisableNext();
    }

    int OnNext(bool forward) override
    {
        const auto [next, back] = RouteFrom(m_nIndex);
        if (!forward)
            return back;
        return m_bChoiceMade ? next : kStay;
    }

    // Whether the screen lets Next go ahead (a choice has been made on it).
    void SetChoiceMade(bool made) { m_bChoiceMade = made; }

  private:
    // Where Next and Back lead from the recipient, compose, inbox, message and send screens.
    static std::pair<int, int> RouteFrom(int index)
    {
        using namespace screens;
        switch (index)
        {
        case Recipient:
            return {Compose, Task};
        case Compose:
            return {Send, Recipient};
        case Inbox:
            return {Message, Task};
        case Message:
            return {Start, Inbox};
        default:
            return {Start, Start};
        }
    }

    int m_nIndex;
    CStores& m_stores;
    bool m_bChoiceMade = true;
};

// The real start and task screens, and stand-ins for the others: the main
// window's navigation is tested apart from what the later screens do (no
// compose screen is made, so the symbol pictures are not loaded either).
CVimloDlg::ScreenFactory NavigationScreens(CStores& stores)
{
    return [&stores, real = MakeProgramScreens(stores, SymbolLoadStart::WithComposeScreen)](
               int index, CScreenHost& host, QWidget* parent) -> CScreen*
    {
        if (index == screens::Start || index == screens::Task)
            return real(index, host, parent);
        return new CStandInScreen(index, stores, host, parent);
    };
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingSound* m_sound = nullptr;
    RecordingSpeech* m_speech = nullptr;

    QString Folder() const { return m_dir.path() + "/"; }

    // A program folder with a language and users written by the program's own code.
    void MakeInstallation()
    {
        QDir(m_dir.path()).mkpath("Languages");
        QFile language(m_dir.filePath("Languages/norsk.language"));
        QVERIFY(language.open(QIODevice::WriteOnly));
        language.write("Norsk\napple eple\n");
        language.close();
        CStores stores;
        stores.session.Load();
        stores.users.SetFileName(m_dir.filePath("userlist.vimlo").toStdString());
        stores.users.Add(MakeUser("Ola", true));
        stores.users.Add(MakeUser("Mamma", false));
        stores.users.Add(MakeUser("\xC5se", true, "Klingon")); // Åse sorts after Ola in Norwegian
        stores.users.Add(MakeUser("Kari", true, "English"));
        stores.users.Save();
    }

    std::unique_ptr<CVimloDlg> StartMainWindow(CStores& stores)
    {
        auto dialog = std::make_unique<CVimloDlg>(stores, NavigationScreens(stores));
        dialog->OnInitDialog(Folder());
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            return nullptr;
        QCoreApplication::processEvents();
        return dialog;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        m_sound = InstallRecordingSound();
        m_speech = InstallRecordingSpeech();
    }

    void init()
    {
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
        QVERIFY(QDir::setCurrent(m_dir.path()));
        MakeInstallation();
        m_sound->events.clear();
        m_speech->Clear();
    }

    // The window manager gets the program's icon in the small sizes it shows.
    void mainWindowHasTheProgramIcon()
    {
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->windowIcon().isNull());
        QCOMPARE(dialog->windowIcon().availableSizes(),
                 (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
        QVERIFY(!dialog->windowHandle()->icon().isNull());
    }

    void startScreenListsLocalUsersByName()
    {
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        auto* start = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
        QStringList names;
        for (int i = 0; i < start->findChild<CPictureListBox*>("users")->GetCount(); ++i)
            names << start->findChild<CPictureListBox*>("users")->GetItemData(i)->m_strText;
        QCOMPARE(names, (QStringList{"Kari", "Ola", QString::fromUtf8("Åse")}));
        // Nothing chosen: both buttons off after the first paint.
        QVERIFY(!dialog->findChild<CPictureButton*>("next")->isEnabled());
        QVERIFY(!dialog->findChild<CPictureButton*>("back")->isEnabled());

        ClickPictureRow(start->findChild<CPictureListBox*>("users"), 1);
        QVERIFY(dialog->findChild<CPictureButton*>("next")->isEnabled());
        QVERIFY(!dialog->findChild<CPictureButton*>("back")->isEnabled());
        QVERIFY(m_sound->events.contains("stop"));
        ClickButton(dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(dialog->GetCurrent(), int(screens::Task));
        QCOMPARE(QString::fromStdString(stores.session.GetCurrentUser()->GetName()), QString("Ola"));
        // The page turn stops what is playing first.
        QCOMPARE(m_sound->events.mid(m_sound->events.size() - 2), (QStringList{"stop", "play next.wav"}));
        QVERIFY(dialog->findChild<CPictureButton*>("back")->isEnabled());
        QVERIFY(!dialog->findChild<CPictureButton*>("next")->isEnabled());
    }

    // Each child's picture on the start screen, also after the program folder
    // was copied or moved since the picture was chosen. <old> is where the
    // program folder was.
    void startScreenShowsEachUsersPicture_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("in the program folder") << "Pictures/ola.bmp" << QColor(Qt::green);
        QTest::newRow("a copy in the program folder where it was before")
            << "<old>Pictures/ola.bmp" << QColor(Qt::green);
        QTest::newRow("gone: the unknown picture") << "Pictures/borte.bmp" << QColor(Qt::gray);
        QTest::newRow("gone from where it was: the unknown picture")
            << "<old>Pictures/borte.bmp" << QColor(Qt::gray);
    }

    void startScreenShowsEachUsersPicture()
    {
        QFETCH(QString, stored);
        QFETCH(QColor, shown);
        QVERIFY(QDir(m_dir.path()).mkpath("Pictures"));
        const auto save = [](QColor colour, const QString& path)
        {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(colour);
            return picture.save(path, "BMP");
        };
        QVERIFY(save(Qt::green, m_dir.filePath("Pictures/ola.bmp")));
        QVERIFY(save(Qt::gray, m_dir.filePath("unknown.bmp")));
        QTemporaryDir old;
        {
            CStores stores;
            stores.users.SetFileName(m_dir.filePath("userlist.vimlo").toStdString());
            stores.users.Load();
            CUser* ola = stores.users.GetAt(0);
            QCOMPARE(QString::fromStdString(ola->GetName()), QString("Ola"));
            ola->SetPath(platform::ToCp1252(QString(stored).replace("<old>", old.filePath("program/"))));
            stores.users.Save();
        }

        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        auto* list = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start))
                         ->findChild<CPictureListBox*>("users");
        QCOMPARE(list->GetItemData(1)->m_strText, QString("Ola"));
        const QImage rows = list->viewport()->grab().toImage();
        QCOMPARE(rows.pixelColor(50, 150), shown);
        QCOMPARE(rows.pixelColor(50, 50), QColor(Qt::gray)); // Kari has none
    }

    void repaintsLeaveSoundAndButtonsAloneButUncoveringChecksTheSelection()
    {
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        auto* start = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
        ClickPictureRow(start->findChild<CPictureListBox*>("users"), 0);
        m_sound->events.clear();
        m_speech->Clear();
        // Something else switched Next off; only a selection check would switch it on again.
        dialog->DisableNext();

        // Hovering the quit button repaints it and the screen behind it.
        QWindow* window = dialog->windowHandle();
        const QPoint quit = start->findChild<CPictureButton*>("quit")->mapTo(
            dialog.get(), start->findChild<CPictureButton*>("quit")->rect().center());
        QTest::mouseMove(window, quit - QPoint(150, 0));
        QTest::mouseMove(window, quit);
        start->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(m_sound->events, QStringList());
        QVERIFY(!dialog->findChild<CPictureButton*>("next")->isEnabled());

        // Uncovering the window checks the selection again: the sound stops and Next comes back.
        QExposeEvent uncovered(QRegion(QRect(QPoint(0, 0), window->size())));
        QCoreApplication::sendEvent(window, &uncovered);
        QCOMPARE(m_sound->events, QStringList{"stop"});
        QVERIFY(dialog->findChild<CPictureButton*>("next")->isEnabled());
        // Only a child's choice says a name.
        QCOMPARE(m_speech->said, QStringList());
    }

    // Rows of the start screen's list (Kari, Ola, Åse) clicked in turn, and what is said.
    void choosingOnTheStartScreenSaysTheName_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("in bokm\u00E5l") << QList<int>{1} << QStringList{"nb: Ola"};
        QTest::newRow("each in his or her own language")
            << QList<int>{1, 0} << QStringList{"nb: Ola", "en: Kari"};
        QTest::newRow("the same child again") << QList<int>{0, 0} << QStringList{"en: Kari"};
        QTest::newRow("a language without a voice") << QList<int>{2} << QStringList{};
        QTest::newRow("below the last row") << QList<int>{5} << QStringList{};
    }

    void choosingOnTheStartScreenSaysTheName()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, said);
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        auto* start = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
        for (const int row : rows)
            ClickPictureRow(start->findChild<CPictureListBox*>("users"), row);
        QCOMPARE(m_speech->said, said);
    }

    // Each row walks the screens with clicks and checks where it ends.
    void navigation_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("nextEnabled");
        QTest::addColumn<bool>("backEnabled");
        QTest::addColumn<QList<int>>("header");
        QTest::newRow("start") << QStringList{} << 0 << false << false << QList<int>{289, 280, 281, 285};
        QTest::newRow("next without a user stays")
            << QStringList{"next"} << 0 << false << false << QList<int>{289, 280, 281, 285};
        QTest::newRow("task screen") << QStringList{"user", "next"} << 1 << false << true
                                     << QList<int>{291, 279, 281, 285};
        QTest::newRow("task chosen") << QStringList{"user", "next", "row0"} << 1 << true << true
                                     << QList<int>{291, 279, 281, 285};
        QTest::newRow("writing") << QStringList{"user", "next", "row0", "next"} << 2 << true << true
                                 << QList<int>{291, 280, 282, 285};
        QTest::newRow("reading") << QStringList{"user", "next", "row1", "next"} << 4 << true << true
                                 << QList<int>{291, 280, 284, 285};
        QTest::newRow("composing") << QStringList{"user", "next", "row0", "next", "next"} << 3 << true << true
                                   << QList<int>{291, 280, 281, 286};
        QTest::newRow("sending: all grey, Back off")
            << QStringList{"user", "next", "row0", "next", "next", "next"} << 6 << true << false
            << QList<int>{291, 280, 281, 285};
        QTest::newRow("after sending, the start")
            << QStringList{"user", "next", "row0", "next", "next", "next", "next"} << 0 << false << false
            << QList<int>{289, 280, 281, 285};
        QTest::newRow("message screen") << QStringList{"user", "next", "row1", "next", "next"} << 5 << true
                                        << true << QList<int>{291, 280, 283, 286};
        QTest::newRow("back from the message to the inbox")
            << QStringList{"user", "next", "row1", "next", "next", "back"} << 4 << true << true
            << QList<int>{291, 280, 284, 285};
        QTest::newRow("back from the inbox: task, choice cleared")
            << QStringList{"user", "next", "row1", "next", "back"} << 1 << false << true
            << QList<int>{291, 279, 281, 285};
        QTest::newRow("after reading, writing shows the writing step")
            << QStringList{"user", "next", "row1", "next", "next", "next", "user", "next", "row0", "next"}
            << 2 << true << true << QList<int>{291, 280, 282, 285};
        QTest::newRow("back to the start")
            << QStringList{"user", "next", "back"} << 0 << false << false << QList<int>{289, 280, 281, 285};
        QTest::newRow("a screen without a choice keeps Next from moving")
            << QStringList{"user", "next", "row0", "next", "refuse", "next"} << 2 << false << true
            << QList<int>{291, 280, 282, 285};
    }

    void navigation()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, screen);
        QFETCH(bool, nextEnabled);
        QFETCH(bool, backEnabled);
        QFETCH(QList<int>, header);

        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        int turns = 0;
        for (const QString& step : steps)
        {
            CScreen* current = dialog->GetScreen(dialog->GetCurrent());
            const int before = dialog->GetCurrent();
            if (step == "user")
            {
                ClickPictureRow(static_cast<CStartScreen*>(current)->findChild<CPictureListBox*>("users"), 0);
            }
            else if (step.startsWith("row"))
            {
                ClickPictureRow(static_cast<CTaskScreen*>(current)->findChild<CPictureListBox*>("tasks"),
                                step.mid(3).toInt());
            }
            else if (step == "refuse")
            {
                auto* standIn = static_cast<CStandInScreen*>(current);
                standIn->SetChoiceMade(false);
                standIn->OnActivate(true);
            }
            else
            {
                ClickButton(step == "next" ? dialog->findChild<CPictureButton*>("next")
                                           : dialog->findChild<CPictureButton*>("back"));
            }
            QCoreApplication::processEvents();
            turns += dialog->GetCurrent() != before;
        }
        QCOMPARE(dialog->GetCurrent(), screen);
        QCOMPARE(dialog->findChild<CPictureButton*>("next")->isEnabled(), nextEnabled);
        QCOMPARE(dialog->findChild<CPictureButton*>("back")->isEnabled(), backEnabled);
        QList<int> shown;
        for (int step = 1; step <= 4; ++step)
            shown << ShownStepPicture(*dialog, step);
        QCOMPARE(shown, header);
        QCOMPARE(m_sound->events.count("play next.wav"), turns);
        for (int i = 0; i < CVimloDlg::ScreenCount; ++i)
            QCOMPARE(dialog->GetScreen(i)->isVisible(), i == screen);
    }

    void userSetupLeavesNoUserSelected()
    {
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        auto* start = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
        int setups = 0;
        start->SetUserSetup(
            [&]
            {
                ++setups;
                stores.users.Add(MakeUser("Berit", true));
            });
        ClickPictureRow(start->findChild<CPictureListBox*>("users"), 0);
        QVERIFY(dialog->findChild<CPictureButton*>("next")->isEnabled());
        ClickButton(start->findChild<CPictureButton*>("userSetup"));
        QCOMPARE(setups, 1);
        // The list is filled again, with the new user, and nothing is selected.
        QCOMPARE(start->findChild<CPictureListBox*>("users")->GetCount(), 4);
        QCOMPARE(start->findChild<CPictureListBox*>("users")->GetItemData(0)->m_strText, QString("Berit"));
        QCOMPARE(start->findChild<CPictureListBox*>("users")->GetCurSel(), -1);
        QVERIFY(!dialog->findChild<CPictureButton*>("next")->isEnabled());
        QVERIFY(!dialog->findChild<CPictureButton*>("back")->isEnabled());
    }

    // A small orange mark on the set-up button tells the adult that a letter
    // waits or a message is there; it goes when the adult has dealt with them.
    void theAdultsMarkShowsWhenSomethingWaits_data()
    {
        QTest::addColumn<int>("letters");
        QTest::addColumn<int>("messages");
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("a letter waits") << 1 << 0;
        QTest::newRow("a message for the adult") << 0 << 1;
        QTest::newRow("both") << 2 << 1;
    }

    void theAdultsMarkShowsWhenSomethingWaits()
    {
        QFETCH(int, letters);
        QFETCH(int, messages);
        {
            CStores before;
            before.mailbox.SetFileName(m_dir.filePath("emails.vimlo").toStdString());
            for (int i = 0; i < letters; ++i)
                before.outbox.Add("ola@vimlo.test", "kari@vimlo.test", "VIMLO: eple ", 0, "u");
            for (int i = 0; i < messages; ++i)
                before.adultMessages.Add(0, "Beklager");
            before.outbox.Save();
            before.adultMessages.Save();
        }
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        auto* start = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
        auto* mark = start->findChild<QWidget*>("adultNotice");
        QVERIFY(mark);
        const bool shown = letters + messages > 0;
        QCOMPARE(mark->isVisible(), shown);
        const QImage button = start->findChild<CPictureButton*>("userSetup")->grab().toImage();
        const QPoint centre = mark->geometry().center();
        QCOMPARE(button.pixelColor(centre) == QColor(245, 150, 20), shown);
        // Small: it leaves the button's picture to the child.
        QVERIFY(mark->width() * 8 < start->findChild<CPictureButton*>("userSetup")->width());

        // The adult deletes what there was; the mark goes when the set-up closes.
        start->SetUserSetup(
            [&]
            {
                while (stores.outbox.GetCount() > 0)
                    stores.outbox.Take(stores.outbox.GetAt(0)->GetId());
                while (stores.adultMessages.GetCount() > 0)
                    stores.adultMessages.RemoveAt(0);
            });
        ClickButton(start->findChild<CPictureButton*>("userSetup"));
        QVERIFY(!mark->isVisible());
    }

    void enterEscapeAndCloseDoNothing()
    {
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        dialog->close();
        QCoreApplication::processEvents();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
    }

    void headerIsDrawnAtItsPlace_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("bitmaps");
        QTest::newRow("screen 0") << QStringList{} << QList<int>{289, 280, 281, 285};
        QTest::newRow("screen 1") << QStringList{"user", "next"} << QList<int>{291, 279, 281, 285};
        QTest::newRow("screen 6") << QStringList{"user", "next", "row0", "next", "next", "next"}
                                  << QList<int>{291, 280, 281, 285};
    }

    void headerIsDrawnAtItsPlace()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, bitmaps);
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        for (const QString& step : steps)
        {
            auto* current = dialog->GetScreen(dialog->GetCurrent());
            if (step == "user")
                ClickPictureRow(static_cast<CStartScreen*>(current)->findChild<CPictureListBox*>("users"), 0);
            else if (step == "row0")
                ClickPictureRow(static_cast<CTaskScreen*>(current)->findChild<CPictureListBox*>("tasks"), 0);
            else
                ClickButton(dialog->findChild<CPictureButton*>("next"));
        }
        const QImage shot = dialog->grab(dialog->findChild<QWidget*>("stage")->geometry())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        shot.save(QCoreApplication::applicationDirPath() +
                  QString("/header-%1.png").arg(QTest::currentDataTag()).replace(" ", "-"));
        // Each step picture shows whole at its place; the places are 12, 297, 582 and 860 across.
        const int xs[] = {12, 297, 582, 860};
        for (int step = 0; step < 4; ++step)
        {
            const QImage picture =
                platform::LoadResourceBitmap(bitmaps[step]).convertToFormat(QImage::Format_RGB32);
            const int x = step == 1 && bitmaps[step] == 279
                              ? 296
                              : (step == 3 && bitmaps[step] == 286 ? 861 : xs[step]);
            QCOMPARE(shot.copy(x, 11, picture.width(), picture.height()), picture);
        }
        // The white band, the dark line under it, and the blue below.
        QCOMPARE(shot.pixelColor(500, 100), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(500, 166), QColor(33, 81, 140));
        QCOMPARE(shot.pixelColor(500, 200), QColor(73, 121, 180));
    }

    // A new installation: the empty list tells the adult how to add the first child.
    void anEmptyStartListSaysHowToBegin()
    {
        QFile::remove(m_dir.filePath("userlist.vimlo"));
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        auto* start = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
        QCOMPARE(start->findChild<CPictureListBox*>("users")->GetCount(), 0);
        QVERIFY(start->findChild<CPictureListBox*>("users")->accessibleDescription().contains(
            "«Programoppsett»"));
        const QImage shot = start->grab().toImage();
        const QRect list = start->findChild<CPictureListBox*>("users")->geometry();
        int letters = 0;
        for (int y = list.top(); y <= list.bottom(); ++y)
            for (int x = list.left(); x <= list.right(); ++x)
                letters += shot.pixelColor(x, y) == QColor(33, 81, 140) ? 1 : 0;
        QVERIFY(letters > 100);
        const QString problem =
            CompareWithBaseline(shot, QStringLiteral(VIMLO_TEST_DATA "/baseline/start-screen-empty.png"),
                                QCoreApplication::applicationDirPath());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void startUpWithoutFilesAndQuitSavesTheConfiguration()
    {
        QFile::remove(m_dir.filePath("userlist.vimlo"));
        QFile::remove(m_dir.filePath("configuration.vimlo"));
        platform::CPromptScript messages;
        CVimloApp app;
        // Quit as soon as the main window is up, as a child would.
        QTimer quitter;
        int usersListed = -1;
        bool splashLeft = false;
        connect(&quitter, &QTimer::timeout,
                [&]
                {
                    for (QWidget* widget : QApplication::topLevelWidgets())
                    {
                        auto* dialog = qobject_cast<CVimloDlg*>(widget);
                        if (dialog == nullptr || !dialog->isVisible() ||
                            dialog->GetScreen(screens::Start) == nullptr)
                            continue;
                        auto* start = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
                        usersListed = start->findChild<CPictureListBox*>("users")->GetCount();
                        for (QWidget* other : QApplication::topLevelWidgets())
                            splashLeft =
                                splashLeft || (qobject_cast<CSplashWnd*>(other) && other->isVisible());
                        quitter.stop();
                        ClickButton(start->findChild<CPictureButton*>("quit"));
                    }
                });
        quitter.start(10);
        QCOMPARE(app.InitInstance(Folder()), 0);
        QCOMPARE(usersListed, 0);
        QVERIFY(!splashLeft);
        // This installation has no symbol pictures; that is the only message.
        QCOMPARE(messages.told, QStringList{"Beklager, men en feil oppsto med lasting av symbolene"});
        QFile config(m_dir.filePath("configuration.vimlo"));
        QVERIFY(config.open(QIODevice::ReadOnly));
        QCOMPARE(config.readAll().toHex(' '), QByteArray("01 00 00 00 00 00"));
    }

    void secondCopyInTheSameFolderSaysSoAndTouchesNothing()
    {
        QFile::remove(m_dir.filePath("configuration.vimlo"));
        const platform::CProgramLock first(QFile::encodeName(m_dir.path()).toStdString());
        QCOMPARE(first.GetState(), platform::CProgramLock::State::Held);
        platform::CPromptScript messages;
        CVimloApp app;
        QCOMPARE(app.InitInstance(Folder()), 1);
        QCOMPARE(messages.told, QStringList{QString::fromLatin1(kAlreadyRunning)});
        QVERIFY(!QFile::exists(m_dir.filePath("configuration.vimlo")));
        QCOMPARE(app.Stores().users.GetCount(), 0);
    }

    // Told to end from outside while on the task screen, with a box open or
    // not: boxes are closed, the run ends as after Avslutt, and the
    // configuration is saved. The window's close command still does nothing.
    void toldToEndFromOutsideEndsAsQuitDoes_data()
    {
        QTest::addColumn<int>("signalNumber"); // 0: the main window is destroyed
        QTest::addColumn<QString>("box");      // none, open (on this thread) or worker (from a worker)
        for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT})
        {
            QTest::addRow("signal %d", signalNumber) << signalNumber << "none";
            QTest::addRow("signal %d, a box open", signalNumber) << signalNumber << "open";
        }
        QTest::newRow("SIGTERM, a worker waits for a box") << int(SIGTERM) << "worker";
        QTest::newRow("window destroyed") << 0 << "none";
        QTest::newRow("window destroyed, a box open") << 0 << "open";
    }

    void toldToEndFromOutsideEndsAsQuitDoes()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, box);
        QuietMessages quiet; // this installation has no symbol pictures
        struct sigaction before
        {
        };
        QCOMPARE(::sigaction(signalNumber != 0 ? signalNumber : SIGTERM, nullptr, &before), 0);
        CVimloApp app;
        bool closeIgnored = false;
        bool boxReturned = false;
        std::thread worker;
        QTimer walker;
        QTimer ender;
        const auto endFromOutside = [&](CVimloDlg* dialog)
        {
            // The end must write the configuration again.
            QFile::remove(m_dir.filePath("configuration.vimlo"));
            if (signalNumber != 0)
                std::raise(signalNumber);
            else
                dialog->windowHandle()->destroy();
        };
        connect(&walker, &QTimer::timeout,
                [&]
                {
                    CVimloDlg* dialog = nullptr;
                    for (QWidget* widget : QApplication::topLevelWidgets())
                    {
                        auto* found = qobject_cast<CVimloDlg*>(widget);
                        if (found != nullptr && found->isVisible() &&
                            found->GetScreen(screens::Start) != nullptr)
                            dialog = found;
                    }
                    if (dialog == nullptr)
                        return;
                    walker.stop();
                    ClickPictureRow(static_cast<CStartScreen*>(dialog->GetScreen(screens::Start))
                                        ->findChild<CPictureListBox*>("users"),
                                    0);
                    ClickButton(dialog->findChild<CPictureButton*>("next"));
                    dialog->close();
                    QCoreApplication::processEvents();
                    closeIgnored = dialog->isVisible() && dialog->GetCurrent() == screens::Task;
                    if (box == "none")
                    {
                        endFromOutside(dialog);
                        return;
                    }
                    // Ends from outside once the box is up.
                    connect(&ender, &QTimer::timeout, dialog,
                            [&, dialog]
                            {
                                if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) == nullptr)
                                    return;
                                ender.stop();
                                endFromOutside(dialog);
                            });
                    ender.start(10);
                    const auto showBox = [&boxReturned]
                    {
                        platform::Tell(nullptr, QStringLiteral("Hei"));
                        boxReturned = true;
                    };
                    if (box == "worker")
                        worker = std::thread(showBox);
                    else
                        showBox();
                });
        walker.start(10);
        QCOMPARE(app.InitInstance(Folder()), 0);
        if (worker.joinable())
            worker.join();
        QVERIFY(closeIgnored);
        QCOMPARE(boxReturned, box != "none");
        QFile config(m_dir.filePath("configuration.vimlo"));
        QVERIFY(config.open(QIODevice::ReadOnly));
        QCOMPARE(config.readAll().left(4).toHex(), QByteArray("05000000")); // the id counter after four users
        // What handled the signal before the run does again.
        struct sigaction after
        {
        };
        QCOMPARE(::sigaction(signalNumber != 0 ? signalNumber : SIGTERM, nullptr, &after), 0);
        QVERIFY(after.sa_handler == before.sa_handler);
    }

    void startUpWithADamagedFileGoesOn()
    {
        QFile file(m_dir.filePath("userlist.vimlo"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        file.resize(whole.size() - 5); // the last user is cut short
        file.close();
        QFile::remove(m_dir.filePath("configuration.vimlo"));
        platform::CPromptScript messages;
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        QCOMPARE(messages.told.size(), 1);
        QVERIFY2(messages.told[0].contains("userlist.vimlo") && messages.told[0].contains("at byte"),
                 qPrintable(messages.told[0]));
        QVERIFY(QFile::exists(m_dir.filePath("userlist.vimlo.damaged")));
        auto* start = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
        QCOMPARE(start->findChild<CPictureListBox*>("users")->GetCount(), 2); // Ola and Åse; Kari was last
        // With the configuration lost, ids still keep clear of every id read.
        QCOMPARE(stores.session.NewId(), 5u);
    }

    void startUpMessagesAreNotHiddenByTheSplash()
    {
        QFile file(m_dir.filePath("userlist.vimlo"));
        QVERIFY(file.resize(file.size() - 5)); // damaged: the last user is cut short
        CSplashWnd splash(209);
        QVERIFY(splash.ShowSplash());
        QStringList seen;
        const platform::MessageHandler previous = platform::SetMessageHandler(
            [&](const std::string&) { seen << (splash.isVisible() ? "under the splash" : "in sight"); });
        CStores stores;
        CVimloDlg dialog(stores, MakeProgramScreens(stores));
        dialog.OnInitDialog(Folder(), &splash);
        // The symbol pictures load in the background; their message comes when the load is finished.
        static_cast<CComposeScreen*>(dialog.GetScreen(screens::Compose))->FinishLoading();
        platform::SetMessageHandler(previous);
        // The damaged user list, then the missing symbol pictures.
        QCOMPARE(seen, (QStringList{"in sight", "in sight"}));
        QVERIFY(!splash.isVisible());
    }

    // The stores are read while the fonts are still being prepared; the
    // start screen, which measures its fonts, is made only once they are ready.
    void storesAreReadBeforeTheFontsAreNeeded()
    {
        CStores stores;
        CVimloDlg dialog(stores, MakeProgramScreens(stores));
        int usersWhenAsked = -1;
        bool startScreenWhenAsked = true;
        dialog.OnInitDialog(Folder(), nullptr,
                            [&]
                            {
                                usersWhenAsked = stores.users.GetCount();
                                startScreenWhenAsked = dialog.GetScreen(screens::Start) != nullptr;
                            });
        QCOMPARE(usersWhenAsked, 4); // the whole user list, the adult among them
        QVERIFY(!startScreenWhenAsked);
        QVERIFY(dialog.GetScreen(screens::Start) != nullptr);
    }

    // The start screen shows no mail and no word: the mailbox and the
    // language tables are read once it has been painted, their messages
    // come then, and ids still keep clear of every e-mail's.
    void mailAndWordsAreReadOnceTheStartScreenIsPainted()
    {
        const QString emails = m_dir.filePath("emails.vimlo");
        {
            CSession session;
            CMailbox mailbox(session);
            mailbox.SetFileName(QFile::encodeName(emails).toStdString());
            for (const std::uint32_t id : {40u, 41u})
            {
                auto email = std::make_unique<CEmail>();
                email->SetTo("ola@skole.test");
                email->SetBody("VIMLO: eple ");
                mailbox.AddWithReservedId(std::move(email), id);
            }
            mailbox.Save();
        }
        QVERIFY(QFile(emails).resize(QFile(emails).size() - 3)); // the last letter is cut short
        QFile::remove(m_dir.filePath("configuration.vimlo"));
        QFile::remove(m_dir.filePath("Languages/norsk.language"));
        platform::CPromptScript messages;
        CStores stores;
        CVimloDlg dialog(stores, NavigationScreens(stores));
        dialog.OnInitDialog(Folder());
        QCOMPARE(messages.told, QStringList{});
        QVERIFY(!QFile::exists(emails + ".damaged"));

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(messages.told.size(), 2);
        QVERIFY2(messages.told[0].contains("emails.vimlo") && messages.told[0].contains("at byte"),
                 qPrintable(messages.told[0]));
        QCOMPARE(messages.told[1],
                 QString::fromLatin1("Beklager, men klarte ikke \xE5 finne spr\xE5kfilene"));
        QVERIFY(QFile::exists(emails + ".damaged"));
        QCOMPARE(stores.mailbox.GetCount(), 1);
        QCOMPARE(stores.session.NewId(), 41u);
        QCOMPARE(messages.told.size(), 2); // read once
    }

    void noLanguageFilesIsReported()
    {
        QFile::remove(m_dir.filePath("Languages/norsk.language"));
        platform::CPromptScript messages;
        CStores stores;
        auto dialog = StartMainWindow(stores);
        QVERIFY(dialog);
        // Told once the start screen has been painted, when the tables are read.
        QTRY_COMPARE(messages.told,
                     QStringList{QString::fromLatin1("Beklager, men klarte ikke \xE5 finne spr\xE5kfilene")});
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
