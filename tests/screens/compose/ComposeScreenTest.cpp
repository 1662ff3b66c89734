// The recipient and compose screens in the real main window, driven with the
// pointer through the window as a child would: pick a friend, place, move and
// remove symbols, and press Next; and what is said on the way.

#include "screens/compose/ComposeScreen.h"
#include "app/ScreenFactory.h"
#include "app/VimloDlg.h"
#include "model/Stores.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Speech.h"
#include "platform/settings/AccessSettings.h"
#include "platform/settings/WordsUnderPictures.h"
#include "screens/compose/RecipientScreen.h"
#include "screens/send/SendScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"
#include "widgets/WordFont.h"

#include "common/Baseline.h"
#include "common/ProgramWindow.h"
#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/WindowPointer.h"
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <QtTest>

#include <algorithm>

namespace
{

// Symbol pictures: five of category 0 and three of category 1, each a square
// of its own colour on black.
const QStringList kSymbolFiles = {"hum_a.bmp", "hum_bo.bmp", "hum_c.bmp",  "hum_d.bmp",
                                  "hum_e.bmp", "food_f.bmp", "food_g.bmp", "food_h.bmp"};
const QByteArray kLanguage = "Norsk\nhum_a anna\nhum_bo bjarne\nhum_c cecilie\nhum_d dag\nhum_e eva\n"
                             "food_f fisk\nfood_g gulrot\nfood_h havre\n";
const QByteArray kEnglish = "English\nhum_a ann\nhum_bo bob\nhum_c cecily\nhum_d dad\nhum_e eve\n";

} // namespace

class ComposeScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingSound* m_sound = nullptr;
    RecordingSpeech* m_speech = nullptr;
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<CVimloDlg> m_dialog;
    std::uint32_t m_ola = 0, m_kari = 0, m_per = 0;

    QString Folder() const { return m_dir.path() + "/"; }
    QWindow* Window() const { return m_dialog->windowHandle(); }
    CRecipientScreen* Recipient() const
    {
        return static_cast<CRecipientScreen*>(m_dialog->GetScreen(screens::Recipient));
    }
    CComposeScreen* Compose() const
    {
        return static_cast<CComposeScreen*>(m_dialog->GetScreen(screens::Compose));
    }
    QPoint At(const QWidget* widget, QPoint local) const
    {
        return PointInWindow(m_dialog.get(), widget, local);
    }

    QPoint ListItem(int item) const { return SymbolListItemPoint(m_dialog.get(), *Compose(), item); }
    QPoint Slot(int slot) const { return CanvasPlacePoint(m_dialog.get(), *Compose(), slot); }
    QString PlacedSymbols() const { return ::PlacedSymbols(*Compose()); }
    void ClickRow(CPictureListBox* list, int row) { ClickPictureRow(list, row); }
    void Click(QAbstractButton* button) { ClickButton(button); }

    // From the start screen as `userRow`, to the recipient screen.
    void GoToRecipients(int userRow)
    {
        ClickRow(static_cast<CStartScreen*>(m_dialog->GetScreen(screens::Start))
                     ->findChild<CPictureListBox*>("users"),
                 userRow);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        ClickRow(static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task))
                     ->findChild<CPictureListBox*>("tasks"),
                 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Recipient));
    }

    // On to the compose screen, writing to friend `friendRow`.
    void GoToCompose(int friendRow = 0)
    {
        GoToRecipients(1); // Ola
        ClickRow(Recipient()->findChild<CPictureListBox*>("friends"), friendRow);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Compose));
        m_sound->events.clear();
        m_speech->Clear();
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        m_sound = InstallRecordingSound();
        m_speech = InstallRecordingSpeech();

        QDir(m_dir.path()).mkpath("Symbols");
        QDir(m_dir.path()).mkpath("Languages");
        QVERIFY(WriteSymbolPictures(m_dir.filePath("Symbols"), kSymbolFiles, 40));
        QFile language(m_dir.filePath("Languages/norsk.language"));
        QVERIFY(language.open(QIODevice::WriteOnly));
        language.write(kLanguage);
        QFile english(m_dir.filePath("Languages/english.language"));
        QVERIFY(english.open(QIODevice::WriteOnly));
        english.write(kEnglish);
    }

    void init()
    {
        QVERIFY(QDir::setCurrent(m_dir.path()));
        for (const QString& name : QDir(m_dir.path()).entryList({"*.vimlo"}, QDir::Files))
            QFile::remove(m_dir.filePath(name));
        {
            CStores stores;
            stores.users.SetFileName(m_dir.filePath("userlist.vimlo").toStdString());
            auto add = [&](const char* name, bool local)
            {
                auto user = std::make_unique<CUser>();
                user->SetName(name);
                user->SetEmail(std::string(name) + "@skole.test");
                user->SetLanguage("Norsk");
                user->SetLocal(local, 0);
                return stores.users.Add(std::move(user));
            };
            CUser* ola = add("Ola", true);
            CUser* kari = add("Kari", true);
            CUser* per = add("Per", false);
            m_ola = ola->GetId();
            m_kari = kari->GetId();
            m_per = per->GetId();
            // Friend-list order, not name order; and an entry whose profile is gone.
            ola->AddFriend(m_per, "");
            ola->AddFriend(999, "");
            ola->AddFriend(m_kari, "");
            stores.users.Save();
        }
        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, Folder());
        QVERIFY(ShowMainWindow(*m_dialog));
        // The symbols are handed over after the window's first paint.
        QTRY_VERIFY(!Compose()->IsLoading());
        m_sound->events.clear();
        platform::SetSpeechSettings({});
        m_dialog->AccessSettings() = {};
        m_speech->Clear();
    }

    void cleanup()
    {
        m_dialog.reset();
        m_stores.reset();
    }

    void recipientScreenListsTheCurrentUsersFriends()
    {
        // Kari (row 0 on the start screen) has no friends.
        ClickRow(static_cast<CStartScreen*>(m_dialog->GetScreen(screens::Start))
                     ->findChild<CPictureListBox*>("users"),
                 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        ClickRow(static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task))
                     ->findChild<CPictureListBox*>("tasks"),
                 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Recipient));
        QCOMPARE(Recipient()->findChild<CPictureListBox*>("friends")->GetCount(), 0);
        QVERIFY(!m_dialog->findChild<CPictureButton*>("next")->isEnabled());

        // Back to the start, and in as Ola: his friends, in his list's order.
        Click(m_dialog->findChild<CPictureButton*>("back"));
        Click(m_dialog->findChild<CPictureButton*>("back"));
        GoToRecipients(1);
        CPictureListBox* friends = Recipient()->findChild<CPictureListBox*>("friends");
        QCOMPARE(friends->GetCount(), 2);
        QCOMPARE(friends->GetItemData(0)->m_strText, QString("Per"));
        QCOMPARE(friends->GetItemData(1)->m_strText, QString("Kari"));
        QCOMPARE(friends->GetCurSel(), -1);
        QVERIFY(!m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        QVERIFY(Recipient()->findChild<QLabel*>("chosenFriend")->pixmap().isNull());

        m_speech->Clear();
        ClickRow(friends, 1);
        QVERIFY(m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        QCOMPARE(m_sound->events.last(), QString("stop"));
        QCOMPARE(m_speech->said, QStringList{"nb: Kari"});
        QCOMPARE(Recipient()->findChild<QLabel*>("chosenFriend")->pixmap().cacheKey(),
                 friends->GetItemData(1)->m_dcPicture.cacheKey());

        // Back keeps the session's recipient; coming again clears the choice.
        Click(m_dialog->findChild<CPictureButton*>("back"));
        QVERIFY(m_stores->session.GetRecipient() == nullptr);
        ClickRow(static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task))
                     ->findChild<CPictureListBox*>("tasks"),
                 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(friends->GetCurSel(), -1);
        QVERIFY(!m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        ClickRow(friends, 1);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Compose));
        QCOMPARE(m_stores->session.GetRecipient()->GetId(), m_kari);
    }

    void loadedSymbolsShowInTheLists()
    {
        QCOMPARE(m_stores->symbols.GetCount(), kSymbolFiles.size());
        QCOMPARE(Compose()->findChild<QListWidget*>("categories")->count(), kCategoryCount);
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->count(), 5);
        QCOMPARE(m_stores->session.GetCategory(), 0);
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->viewport()->cursor().shape(),
                 Qt::PointingHandCursor);
    }

    // The pictures are decoded on a worker while the start screen shows. The
    // load ends by itself once the window thread is free; a child who reaches
    // the compose screen before then finds every symbol there all the same.
    void symbolsLoadWhileTheStartScreenShows()
    {
        m_dialog.reset();
        m_stores.reset();
        m_stores = std::make_unique<CStores>();
        m_dialog = std::make_unique<CVimloDlg>(*m_stores, MakeProgramScreens(*m_stores));
        m_dialog->OnInitDialog(Folder());
        // No event has been handled since: the pictures are not handed over yet.
        QVERIFY(Compose()->IsLoading());
        QCOMPARE(Compose()->findChild<QListWidget*>("categories")->count(), 0);

        // The child gets there first: the screen waits for the worker and shows them all.
        Compose()->OnActivate(true);
        QVERIFY(!Compose()->IsLoading());
        QCOMPARE(Compose()->findChild<QListWidget*>("categories")->count(), kCategoryCount);
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->count(), 5);
        QCOMPARE(m_stores->symbols.GetCount(), kSymbolFiles.size());

        // Left alone, the load is finished by the event loop once the window
        // has been painted, without any screen asking.
        m_dialog.reset();
        m_stores.reset();
        m_stores = std::make_unique<CStores>();
        m_dialog = std::make_unique<CVimloDlg>(*m_stores, MakeProgramScreens(*m_stores));
        m_dialog->OnInitDialog(Folder());
        QVERIFY(Compose()->IsLoading());
        m_dialog->setGeometry(0, 0, 1024, 775);
        m_dialog->show();
        QTRY_VERIFY_WITH_TIMEOUT(!Compose()->IsLoading(), 10000);
        QCOMPARE(Compose()->findChild<QListWidget*>("categories")->count(), kCategoryCount);
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->count(), 5);

        // The compose screen is made only when first needed; the load does not
        // wait for it: the library gets the symbols (and saves them) once the
        // window has been painted, and the screen made later shows them.
        m_dialog.reset();
        m_stores.reset();
        QVERIFY(QFile::remove(m_dir.filePath("symbols.vimlo")));
        m_stores = std::make_unique<CStores>();
        m_dialog = std::make_unique<CVimloDlg>(*m_stores, MakeProgramScreens(*m_stores));
        m_dialog->OnInitDialog(Folder());
        m_dialog->setGeometry(0, 0, 1024, 775);
        m_dialog->show();
        QVERIFY(!QFile::exists(m_dir.filePath("symbols.vimlo")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir.filePath("symbols.vimlo")), 10000);
        QVERIFY(m_dialog->findChild<CComposeScreen*>() == nullptr);
        QVERIFY(!Compose()->IsLoading());
        QCOMPARE(Compose()->findChild<QListWidget*>("categories")->count(), kCategoryCount);
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->count(), 5);
        QCOMPARE(m_stores->symbols.GetCount(), kSymbolFiles.size());
        QCOMPARE(m_stores->session.GetCategory(), 0);

        // A window closed before the load is finished waits for the worker and
        // leaves the library as it was.
        m_dialog.reset();
        m_stores.reset();
        m_stores = std::make_unique<CStores>();
        m_dialog = std::make_unique<CVimloDlg>(*m_stores, MakeProgramScreens(*m_stores));
        m_dialog->OnInitDialog(Folder());
        m_dialog.reset();
        QCOMPARE(m_stores->symbols.GetCount(), 0);
    }

    // be written, or with the library's file unwritable: the failure is told
    // once, and the symbols load and show all the same.
    void symbolsShowWhenTheirFilesCannotBeSaved_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("full disk") << true;
        QTest::newRow("symbols.vimlo is a folder") << false;
    }

    void symbolsShowWhenTheirFilesCannotBeSaved()
    {
        QFETCH(bool, fullDisk);
        m_dialog.reset();
        m_stores.reset();
        if (fullDisk)
            platform::FailSavesAt(platform::SaveStep::Write);
        else
            QVERIFY(QFile::remove(m_dir.filePath("symbols.vimlo")) &&
                    QDir(m_dir.path()).mkdir("symbols.vimlo"));
        QStringList told;
        const platform::MessageHandler previous = platform::SetMessageHandler(
            [&told](const std::string& text) { told << QString::fromLatin1(text.c_str()); });
        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, Folder());
        // The pictures are decoded in the background; the saves come when the load is finished.
        Compose()->FinishLoading();
        platform::SetMessageHandler(previous);
        platform::FailSavesAt(platform::SaveStep::None);
        QDir(m_dir.path()).rmdir("symbols.vimlo");

        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith("Beklager, men en fil kunne ikke lagres:\n\n") &&
                     told[0].contains(fullDisk ? "configuration.vimlo" : "symbols.vimlo"),
                 qPrintable(told[0]));
        // Every symbol, each with an id of its own clear of the users' ids.
        QCOMPARE(m_stores->symbols.GetCount(), kSymbolFiles.size());
        QSet<std::uint32_t> ids;
        for (int i = 0; i < m_stores->symbols.GetCount(); ++i)
            ids.insert(m_stores->symbols.GetAt(i)->GetId());
        QCOMPARE(ids.size(), kSymbolFiles.size());
        QVERIFY(*std::min_element(ids.begin(), ids.end()) > std::max({m_ola, m_kari, m_per}));

        QVERIFY(ShowMainWindow(*m_dialog));
        GoToCompose(1); // to Kari
        QCOMPARE(Compose()->findChild<QListWidget*>("categories")->count(), kCategoryCount);
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->count(), 5);
        DragWithPointer(Window(), ListItem(1), Slot(0));
        QCOMPARE(PlacedSymbols(), QString("0:0/1"));
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(QString::fromStdString(m_stores->session.GetMessageText()), QString("VIMLO: bjarne "));
    }

    // Each row is a series of drags; then the places, the drop sounds and Next.
    void dragging_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("placed");
        QTest::addColumn<int>("drops");
        QTest::addColumn<bool>("nextEnabled");
        QTest::addColumn<QString>("said"); // the words, in the writer's language, in order
        QTest::newRow("list onto an empty place")
            << QStringList{"list 2 > 4"} << "4:0/2" << 1 << true << "cecilie";
        QTest::newRow("list onto a filled place replaces")
            << QStringList{"list 2 > 4", "list 3 > 4"} << "4:0/3" << 2 << true << "cecilie dag";
        QTest::newRow("list onto no place: nothing, yet Next")
            << QStringList{"list 2 > gap"} << "" << 0 << true << "";
        QTest::newRow("list released beside the canvas")
            << QStringList{"list 2 > categories"} << "" << 0 << false << "";
        QTest::newRow("right button ends the drag as a release")
            << QStringList{"list 1 > 9 right"} << "9:0/1" << 1 << true << "bjarne";
        QTest::newRow("other category")
            << QStringList{"category 1", "list 2 > 0"} << "0:1/2" << 1 << true << "havre";
        QTest::newRow("a click beside the categories changes nothing")
            << QStringList{"category none", "list 2 > 0"} << "0:0/2" << 1 << true << "cecilie";
        QTest::newRow("move to an empty place")
            << QStringList{"list 1 > 2", "canvas 2 > 7"} << "7:0/1" << 2 << true << "bjarne bjarne";
        QTest::newRow("move onto a filled place replaces it")
            << QStringList{"list 1 > 2", "list 3 > 3", "canvas 2 > 3"} << "3:0/1" << 3 << true
            << "bjarne dag bjarne";
        QTest::newRow("move keeps the symbol's category")
            << QStringList{"list 1 > 2", "category 1", "canvas 2 > 8"} << "8:0/1" << 2 << true
            << "bjarne bjarne";
        QTest::newRow("move onto its own place says it again")
            << QStringList{"list 1 > 2", "canvas 2 > 2"} << "2:0/1" << 1 << true << "bjarne bjarne";
        QTest::newRow("a click on a placed symbol says it again")
            << QStringList{"list 3 > 5", "list 1 > 2", "click 5"} << "2:0/1 5:0/3" << 2 << true
            << "dag bjarne dag";
        QTest::newRow("a click on an empty place says nothing")
            << QStringList{"list 3 > 5", "click 4"} << "5:0/3" << 1 << true << "dag";
        QTest::newRow("move onto no place")
            << QStringList{"list 1 > 2", "canvas 2 > gap"} << "2:0/1" << 1 << true << "bjarne";
        QTest::newRow("move out beside both lists")
            << QStringList{"list 1 > 2", "canvas 2 > categories"} << "2:0/1" << 1 << true << "bjarne";
        QTest::newRow("back onto the list removes")
            << QStringList{"list 1 > 2", "list 4 > 5", "canvas 2 > list"} << "5:0/4" << 2 << true
            << "bjarne eva";
        QTest::newRow("removing the last symbol switches Next off")
            << QStringList{"list 1 > 2", "canvas 2 > list"} << "" << 1 << false << "bjarne";
        QTest::newRow("a place emptied by a move takes a new symbol")
            << QStringList{"list 1 > 2", "canvas 2 > 7", "list 0 > 2"} << "2:0/0 7:0/1" << 3 << true
            << "bjarne bjarne anna";
    }

    void dragging()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, placed);
        QFETCH(int, drops);
        QFETCH(bool, nextEnabled);
        QFETCH(QString, said);
        GoToCompose();
        QVERIFY(!m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        CMessageCanvas* canvas = Compose()->findChild<CMessageCanvas*>("canvas");
        for (const QString& step : steps)
        {
            const QStringList words = step.split(' ');
            if (words[0] == "category")
            {
                QListWidget* categories = Compose()->findChild<QListWidget*>("categories");
                const QPoint point =
                    words[1] == "none"
                        ? QPoint(categories->viewport()->width() - 5, categories->viewport()->height() - 5)
                        : categories->visualItemRect(categories->item(words[1].toInt())).center();
                QTest::mouseClick(Window(), Qt::LeftButton, {}, At(categories->viewport(), point));
                continue;
            }
            if (words[0] == "click")
            {
                QTest::mouseClick(Window(), Qt::LeftButton, {}, Slot(words[1].toInt()));
                continue;
            }
            const QPoint from = words[0] == "list" ? ListItem(words[1].toInt()) : Slot(words[1].toInt());
            QPoint to;
            if (words[3] == "gap")
                to = At(canvas, QPoint(canvas->GetSlot(0).m_rect.right() + 12,
                                       canvas->GetSlot(0).m_rect.center().y()));
            else if (words[3] == "categories")
                to = At(Compose()->findChild<QListWidget*>("categories"), QPoint(50, 300));
            else if (words[3] == "list")
                to = At(Compose()->findChild<CSymbolListCtrl*>("symbols"), QPoint(400, 60));
            else
                to = Slot(words[3].toInt());
            DragWithPointer(Window(), from, to,
                            words.size() > 4 && words[4] == "right" ? Qt::RightButton : Qt::LeftButton);
        }
        QCOMPARE(PlacedSymbols(), placed);
        QCOMPARE(m_sound->events.count("play drop.wav"), drops);
        QStringList utterances;
        for (const QString& word : said.split(' ', Qt::SkipEmptyParts))
            utterances << "nb: " + word;
        QCOMPARE(m_speech->said, utterances);
        QCOMPARE(m_dialog->findChild<CPictureButton*>("next")->isEnabled(), nextEnabled);
        QVERIFY(!Compose()->findChild<CSymbolListCtrl*>("symbols")->IsDragging());
        QVERIFY(!canvas->IsDragging());
        QVERIFY(m_dialog->findChild<QLabel*>("dragImage") == nullptr);
        // The symbol list still shows every symbol of its category.
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->count(),
                 m_stores->session.GetCategory() == 0 ? 5 : 3);
    }

    // A child who cannot drag taps. Each row is a series of steps: "tap list
    // N" (N "none" for the list beside its items), "tap place N" (N "gap" for
    // between places), each a second after the last tap unless written as
    // "tap+MS"; "drag FROM > TO" as in the drag table; "fill" taps symbol 0
    // twelve times; "tap off" and "tremor MS" set the adult's settings. Then
    // the places, the drop sounds, Next, the words said ("word*N" for N
    // times) and the place chosen.
    void tapping_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("placed");
        QTest::addColumn<int>("drops");
        QTest::addColumn<bool>("nextEnabled");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("chosen");
        QTest::newRow("a tap places on the first empty place")
            << QStringList{"tap list 2"} << "0:0/2" << 1 << true << "cecilie" << -1;
        QTest::newRow("taps fill the places in reading order")
            << QStringList{"tap list 2", "tap list 0", "tap list 4"} << "0:0/2 1:0/0 2:0/4" << 3 << true
            << "cecilie anna eva" << -1;
        QTest::newRow("a tap fills the first gap a drag left")
            << QStringList{"drag list 1 > 0", "drag list 3 > 2", "tap list 4"} << "0:0/1 1:0/4 2:0/3" << 3
            << true << "bjarne dag eva" << -1;
        QTest::newRow("a tap places the chosen category's symbol")
            << QStringList{"category 1", "tap list 2"} << "0:1/2" << 1 << true << "havre" << -1;
        QTest::newRow("a tap on a full canvas places nothing")
            << QStringList{"fill", "tap list 1"}
            << "0:0/0 1:0/0 2:0/0 3:0/0 4:0/0 5:0/0 6:0/0 7:0/0 8:0/0 9:0/0 10:0/0 11:0/0" << 12 << true
            << "anna*12" << -1;
        QTest::newRow("a tap beside the list's symbols places nothing")
            << QStringList{"tap list none"} << "" << 0 << false << "" << -1;
        QTest::newRow("a tap on a placed symbol chooses it and says it")
            << QStringList{"tap list 1", "tap list 3", "tap place 1"} << "0:0/1 1:0/3" << 2 << true
            << "bjarne dag dag" << 1;
        QTest::newRow("a second tap on the chosen symbol lets it go")
            << QStringList{"tap list 1", "tap place 0", "tap place 0"} << "0:0/1" << 1 << true << "bjarne*3"
            << -1;
        QTest::newRow("a tap on another symbol moves the chosen one there")
            << QStringList{"tap list 1", "tap place 0", "tap place 7"} << "7:0/1" << 2 << true << "bjarne*3"
            << -1;
        QTest::newRow("moved by taps onto a filled place, it replaces that symbol")
            << QStringList{"tap list 1", "tap list 3", "tap place 0", "tap place 1"} << "1:0/1" << 3 << true
            << "bjarne dag bjarne bjarne" << -1;
        QTest::newRow("the place a move left takes the next tapped symbol")
            << QStringList{"tap list 1", "tap place 0", "tap place 4", "tap list 2"} << "0:0/2 4:0/1" << 3
            << true << "bjarne*3 cecilie" << -1;
        QTest::newRow("a tap between places lets the chosen one go")
            << QStringList{"tap list 1", "tap place 0", "tap place gap", "tap list 2"} << "0:0/1 1:0/2" << 2
            << true << "bjarne bjarne cecilie" << -1;
        QTest::newRow("a tap on an empty place with none chosen does nothing")
            << QStringList{"tap list 1", "tap place 5"} << "0:0/1" << 1 << true << "bjarne" << -1;
        QTest::newRow("a tap on the list takes the chosen symbol away")
            << QStringList{"tap list 1", "tap list 2", "tap place 0", "tap list 4"} << "1:0/2" << 2 << true
            << "bjarne cecilie bjarne" << -1;
        QTest::newRow("taking the last symbol away switches Next off")
            << QStringList{"tap list 1", "tap place 0", "tap list none"} << "" << 1 << false
            << "bjarne bjarne" << -1;
        QTest::newRow("a tap soon after the last is taken as the same tap")
            << QStringList{"tap list 1", "tap+150 list 2"} << "0:0/1" << 1 << true << "bjarne" << -1;
        QTest::newRow("a tap the tremor time after the last counts")
            << QStringList{"tap list 1", "tap+400 list 2"} << "0:0/1 1:0/2" << 2 << true << "bjarne cecilie"
            << -1;
        QTest::newRow("the tremor filter holds for taps on the canvas too")
            << QStringList{"tap list 1", "tap+100 place 0"} << "0:0/1" << 1 << true << "bjarne" << -1;
        QTest::newRow("with a longer tremor time, a tap a second later is too soon")
            << QStringList{"tremor 1500", "tap list 1", "tap list 2", "tap+600 list 3"} << "0:0/1 1:0/3" << 2
            << true << "bjarne dag" << -1;
        QTest::newRow("with no tremor time, quick taps all count")
            << QStringList{"tremor 0", "tap list 1", "tap+0 list 2", "tap+0 list 3"} << "0:0/1 1:0/2 2:0/3"
            << 3 << true << "bjarne cecilie dag" << -1;
        QTest::newRow("a drop from the list ends a choice")
            << QStringList{"tap list 1", "tap place 0", "drag list 2 > 5", "tap list 3"}
            << "0:0/1 1:0/3 5:0/2" << 3 << true << "bjarne bjarne cecilie dag" << -1;
        QTest::newRow("a chosen symbol can still be dragged")
            << QStringList{"tap list 1", "tap place 0", "drag place 0 > 5"} << "5:0/1" << 2 << true
            << "bjarne*3" << -1;
        QTest::newRow("tapping off: a tap on the list places nothing")
            << QStringList{"tap off", "tap list 1"} << "" << 0 << false << "" << -1;
        QTest::newRow("tapping off: a click says a placed symbol and chooses nothing")
            << QStringList{"tap off", "drag list 1 > 0", "tap place 0", "tap place 4", "tap list 2"}
            << "0:0/1" << 1 << true << "bjarne bjarne" << -1;
    }

    void tapping()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, placed);
        QFETCH(int, drops);
        QFETCH(bool, nextEnabled);
        QFETCH(QString, said);
        QFETCH(int, chosen);
        platform::FakeSteadyClock clock;
        GoToCompose();
        CMessageCanvas* canvas = Compose()->findChild<CMessageCanvas*>("canvas");
        CSymbolListCtrl* list = Compose()->findChild<CSymbolListCtrl*>("symbols");
        const auto point = [&](const QString& where, const QString& which)
        {
            if (where == "list")
                return which == "none" ? At(list->viewport(), QPoint(list->viewport()->width() - 20, 50))
                                       : ListItem(which.toInt());
            if (which == "gap")
                return At(canvas, QPoint(canvas->GetSlot(0).m_rect.right() + 12,
                                         canvas->GetSlot(0).m_rect.center().y()));
            return Slot(which.toInt());
        };
        const auto tap = [&](const QString& where, const QString& which, int after)
        {
            clock.Advance(after);
            QTest::mouseClick(Window(), Qt::LeftButton, {}, point(where, which));
        };
        for (const QString& step : steps)
        {
            const QStringList words = step.split(' ');
            if (words[0] == "tap" && words[1] == "off")
            {
                platform::CAccessSettings settings;
                settings.tapToPlace = false;
                m_dialog->AccessSettings() = settings;
            }
            else if (words[0] == "tremor")
            {
                platform::CAccessSettings settings;
                settings.tremorMs = words[1].toInt();
                m_dialog->AccessSettings() = settings;
            }
            else if (words[0] == "fill")
            {
                for (int i = 0; i < CMessageCanvas::kSlotCount; ++i)
                    tap("list", "0", 1000);
            }
            else if (words[0].startsWith("tap"))
            {
                tap(words[1], words[2], words[0] == "tap" ? 1000 : words[0].mid(4).toInt());
            }
            else if (words[0] == "category")
            {
                QListWidget* categories = Compose()->findChild<QListWidget*>("categories");
                QTest::mouseClick(
                    Window(), Qt::LeftButton, {},
                    At(categories->viewport(),
                       categories->visualItemRect(categories->item(words[1].toInt())).center()));
            }
            else
            {
                QVERIFY2(words[0] == "drag", qPrintable(step));
                DragWithPointer(
                    Window(), point(words[1], words[2]),
                    point(words[4] == "list" ? "list" : "place", words[4] == "list" ? "none" : words[4]));
            }
        }
        QCOMPARE(PlacedSymbols(), placed);
        QCOMPARE(m_sound->events.count("play drop.wav"), drops);
        QStringList utterances;
        for (const QString& word : said.split(' ', Qt::SkipEmptyParts))
        {
            const QStringList times = word.split('*');
            for (int i = 0; i < (times.size() > 1 ? times[1].toInt() : 1); ++i)
                utterances << "nb: " + times[0];
        }
        QCOMPARE(m_speech->said, utterances);
        QCOMPARE(m_dialog->findChild<CPictureButton*>("next")->isEnabled(), nextEnabled);
        QCOMPARE(canvas->GetSelected(), chosen);
        QVERIFY(!list->IsDragging());
        QVERIFY(!canvas->IsDragging());
        QVERIFY(m_dialog->findChild<QLabel*>("dragImage") == nullptr);
        QCOMPARE(list->count(), m_stores->session.GetCategory() == 0 ? 5 : 3);
    }

    // The symbol a tap has chosen stands out from the others and from a
    // drag's outlines; Next sends what was tapped.
    void aChosenSymbolIsOutlinedAndTappedSymbolsAreSent()
    {
        platform::FakeSteadyClock clock;
        GoToCompose(1); // to Kari
        for (const int item : {1, 3, 4})
        {
            clock.Advance(1000);
            QTest::mouseClick(Window(), Qt::LeftButton, {}, ListItem(item));
        }
        clock.Advance(1000);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, Slot(1));
        QCOMPARE(Compose()->findChild<CMessageCanvas*>("canvas")->GetSelected(), 1);
        const QImage shot = Compose()->findChild<CMessageCanvas*>("canvas")->grab().toImage();
        const QRect chosen = Compose()->findChild<CMessageCanvas*>("canvas")->GetSlot(1).m_rect;
        for (const QPoint& outside :
             {chosen.topLeft() + QPoint(-4, 40), chosen.bottomRight() + QPoint(4, -40),
              chosen.topLeft() + QPoint(40, -4)})
            QCOMPARE(shot.pixelColor(outside), QColor(255, 140, 0));
        // The others keep their one grey line.
        const QRect other = Compose()->findChild<CMessageCanvas*>("canvas")->GetSlot(2).m_rect;
        QCOMPARE(shot.pixelColor(other.topLeft() + QPoint(0, 40)), QColor(128, 128, 128));
        QCOMPARE(shot.pixelColor(other.topLeft() + QPoint(-2, 40)), QColor(Qt::white));
        const QString problem =
            CompareWithBaseline(shot, QStringLiteral(VIMLO_TEST_DATA "/baseline/canvas-chosen.png"),
                                QCoreApplication::applicationDirPath());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(QString::fromStdString(m_stores->session.GetMessageText()),
                 QString("VIMLO: bjarne dag eva "));
    }

    void dragShowsThePictureAtThePointerAndOutlinesThePlace()
    {
        GoToCompose();
        CMessageCanvas* canvas = Compose()->findChild<CMessageCanvas*>("canvas");
        DragWithPointer(Window(), ListItem(1), Slot(3));
        const QPoint from = ListItem(2);
        QTest::mousePress(Window(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Window(), from + QPoint(20, 20));
        auto* picture = m_dialog->findChild<QLabel*>("dragImage");
        QVERIFY(picture != nullptr);
        QVERIFY(picture->isVisible());
        // Over the header as well: the picture is the main window's.
        QCOMPARE(picture->parentWidget(), m_dialog.get());

        const auto colourAround = [&](int slot)
        {
            const QImage shot = canvas->grab().toImage();
            return shot.pixelColor(canvas->GetSlot(slot).m_rect.topLeft() + QPoint(-1, 40));
        };
        for (const auto& [slot, colour] : {std::pair{2, QColor(0, 128, 0)}, std::pair{3, QColor(255, 0, 0)}})
        {
            const QPoint to = Slot(slot);
            QTest::mouseMove(Window(), to);
            QCOMPARE(picture->pos(), to - CSymbolListCtrl::kDragHotspot);
            QCOMPARE(canvas->GetHighlighted(), slot);
            QCOMPARE(colourAround(slot), colour);
        }
        // The place left behind is grey again; white just outside its outline.
        QCOMPARE(colourAround(2), QColor(Qt::white));
        QCOMPARE(canvas->grab().toImage().pixelColor(canvas->GetSlot(2).m_rect.topLeft() + QPoint(0, 40)),
                 QColor(128, 128, 128));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, Slot(3));
        QVERIFY(m_dialog->findChild<QLabel*>("dragImage") == nullptr);
        QCOMPARE(canvas->GetHighlighted(), -1);

        // Moving a placed symbol: its picture follows the pointer too.
        QTest::mousePress(Window(), Qt::LeftButton, {}, Slot(3));
        QTest::mouseMove(Window(), Slot(6));
        picture = m_dialog->findChild<QLabel*>("dragImage");
        QVERIFY(picture != nullptr);
        QCOMPARE(picture->pos(), Slot(6) - CMessageCanvas::kDragHotspot);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, Slot(6));
        QCOMPARE(PlacedSymbols(), QString("6:0/2"));
    }

    void nextLeavesTheSymbolLineAndBackEmptiesTheCanvas()
    {
        GoToCompose(1); // to Kari
        DragWithPointer(Window(), ListItem(1), Slot(9));
        QTest::mouseClick(Window(), Qt::LeftButton, {},
                          At(Compose()->findChild<QListWidget*>("categories"),
                             Compose()
                                 ->findChild<QListWidget*>("categories")
                                 ->visualItemRect(Compose()->findChild<QListWidget*>("categories")->item(1))
                                 .center()));
        DragWithPointer(Window(), ListItem(0), Slot(2));
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Send));
        QCOMPARE(QString::fromStdString(m_stores->session.GetMessageText()), QString("VIMLO: fisk bjarne "));

        // Back to the friends and on again: an empty canvas, Next off, the category kept.
        // Nobody's server is set: sending fails at once; Next comes on after the envelope's passes.
        static_cast<CSendScreen*>(m_dialog->GetScreen(screens::Send))
            ->SetTickInterval(std::chrono::milliseconds(0));
        QTRY_VERIFY_WITH_TIMEOUT(m_dialog->findChild<CPictureButton*>("next")->isEnabled(), 20000);
        Click(m_dialog->findChild<CPictureButton*>("next")); // to the start
        GoToRecipients(1);
        ClickRow(Recipient()->findChild<CPictureListBox*>("friends"), 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(PlacedSymbols(), QString());
        QVERIFY(!m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        QCOMPARE(m_stores->session.GetCategory(), 1);
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->count(), 3);
        DragWithPointer(Window(), ListItem(0), Slot(0));
        Click(m_dialog->findChild<CPictureButton*>("back"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Recipient));
        ClickRow(Recipient()->findChild<CPictureListBox*>("friends"), 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(PlacedSymbols(), QString());
        QVERIFY(!m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        // An empty message is the bare prefix.
        DragWithPointer(Window(), ListItem(0),
                        At(Compose()->findChild<CMessageCanvas*>("canvas"), QPoint(5, 5)));
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(QString::fromStdString(m_stores->session.GetMessageText()), QString("VIMLO: "));
    }

    // The writer hears his or her own language, whatever the friend reads.
    void wordsAreSaidInTheWritersLanguage_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<bool>("speech");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("bokm\u00E5l") << QByteArray("Norsk") << true << QStringList{"nb: dag", "nb: eva"};
        QTest::newRow("English") << QByteArray("English") << true << QStringList{"en: dad", "en: eve"};
        QTest::newRow("speech turned off") << QByteArray("Norsk") << false << QStringList{};
        QTest::newRow("a language without a voice") << QByteArray("Klingon") << true << QStringList{};
    }

    void wordsAreSaidInTheWritersLanguage()
    {
        QFETCH(QByteArray, language);
        QFETCH(bool, speech);
        QFETCH(QStringList, said);
        platform::SetSpeechSettings({speech, 120});
        GoToCompose(1); // to Kari, who reads bokmål
        m_stores->users.FindById(m_ola)->SetLanguage(language.toStdString());
        DragWithPointer(Window(), ListItem(3), Slot(0));
        DragWithPointer(Window(), ListItem(4), Slot(1));
        QCOMPARE(m_speech->said, said);
        QCOMPARE(m_speech->rates, QList<int>(said.size(), 120));
        // The line still goes in the friend's language.
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(QString::fromStdString(m_stores->session.GetMessageText()), QString("VIMLO: dag eva "));
    }

    // Next writes the line in the friend's language. A friend whose language
    // has no file here would get a line of "error": the message is kept on
    // the canvas instead, and the adult is told which language is missing.
    void nextNeedsTheFriendsLanguage_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("told");
        QTest::addColumn<QString>("line");
        QTest::newRow("language there") << QByteArray("English") << QByteArray() << "VIMLO: dad eve ";
        QTest::newRow("language file missing")
            << QByteArray("Svensk")
            << QByteArray(
                   "Beklager, men spr\xe5kfilen for \xabSvensk\xbb mangler, s\xe5 eposten kan ikke sendes.")
            << QString();
    }

    void nextNeedsTheFriendsLanguage()
    {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, told);
        QFETCH(QString, line);
        QList<QByteArray> messages;
        const platform::MessageHandler before = platform::SetMessageHandler(
            [&](const std::string& text) { messages << QByteArray::fromStdString(text); });
        GoToCompose(1); // to Kari
        m_stores->users.FindById(m_kari)->SetLanguage(language.toStdString());
        DragWithPointer(Window(), ListItem(3), Slot(0));
        DragWithPointer(Window(), ListItem(4), Slot(1));
        m_sound->events.clear();
        Click(m_dialog->findChild<CPictureButton*>("next"));
        const QList<QByteArray> toldNow = messages;
        const int current = m_dialog->GetCurrent();
        platform::SetMessageHandler(before);

        QCOMPARE(QString::fromStdString(m_stores->session.GetMessageText()), line);
        if (told.isEmpty())
        {
            QCOMPARE(toldNow, QList<QByteArray>());
            QCOMPARE(current, int(screens::Send));
            return;
        }
        QCOMPARE(toldNow, QList<QByteArray>{told});
        QCOMPARE(current, int(screens::Compose));
        QVERIFY(!m_sound->events.contains("play next.wav"));
        QCOMPARE(PlacedSymbols(), QString("0:0/3 1:0/4"));
        QVERIFY(m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        QVERIFY(m_dialog->findChild<CPictureButton*>("back")->isEnabled());
    }

    // For a child who has them on, each placed symbol's word stands under its
    // picture, in the writer's language and the Kids face; for the others the
    // place's foot stays white.
    void wordsStandUnderThePictures_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QStringList>("words"); // under places 0 and 7
        QTest::newRow("on, bokm\u00E5l") << true << QByteArray("Norsk") << QStringList{"dag", "eva"};
        QTest::newRow("on, English") << true << QByteArray("English") << QStringList{"dad", "eve"};
        QTest::newRow("off") << false << QByteArray("Norsk") << QStringList{"", ""};
    }

    void wordsStandUnderThePictures()
    {
        QFETCH(bool, on);
        QFETCH(QByteArray, language);
        QFETCH(QStringList, words);
        const std::string setting = platform::WordsUnderPicturesPath(Folder().toStdString());
        platform::SaveWordsUnderPictures(setting, m_kari, true); // another child's choice is not Ola's
        platform::SaveWordsUnderPictures(setting, m_ola, on);
        m_stores->users.FindById(m_ola)->SetLanguage(language.toStdString());
        GoToCompose(1); // Ola to Kari, who reads bokmål
        DragWithPointer(Window(), ListItem(3), Slot(0));
        DragWithPointer(Window(), ListItem(4), Slot(1));
        // Moved, the word goes with its picture.
        DragWithPointer(Window(), Slot(1), Slot(7));
        QCOMPARE(PlacedSymbols(), QString("0:0/3 7:0/4"));
        const QImage shot = Compose()->findChild<CMessageCanvas*>("canvas")->grab().toImage().convertToFormat(
            QImage::Format_RGB32);
        // In the Kids face, its letters, descenders too, filling the room
        // between the place and what lies below it: the next row, or the
        // canvas's border.
        const QFont font = WordFont(CMessageCanvas::kWordHeight);
        QCOMPARE(QFontInfo(font).family(), QFontInfo(QFont(QStringLiteral("Kids"))).family());
        QVERIFY(WordInk(font).height() <= CMessageCanvas::kWordHeight);
        QVERIFY(WordInk(font).height() >= CMessageCanvas::kWordHeight - 2);
        for (const int place : {0, 7})
        {
            const QRect slot = Compose()->findChild<CMessageCanvas*>("canvas")->GetSlot(place).m_rect;
            const QRect room(slot.left() - CMessageCanvas::kWordOverhang, slot.bottom() + 1,
                             slot.width() + 2 * CMessageCanvas::kWordOverhang, CMessageCanvas::kWordHeight);
            QVERIFY(place >= 6 ||
                    room.bottom() <
                        Compose()->findChild<CMessageCanvas*>("canvas")->GetSlot(place + 6).m_rect.top());
            QVERIFY(room.bottom() < Compose()->findChild<CMessageCanvas*>("canvas")->height() - 4);
            QImage expected(room.size(), QImage::Format_RGB32);
            expected.fill(Qt::white);
            QPainter painter(&expected);
            painter.setFont(font);
            painter.setPen(QColor(33, 81, 140));
            const QString word = words[place == 0 ? 0 : 1];
            painter.drawText(
                QPoint((room.width() - QFontMetrics(font).horizontalAdvance(word)) / 2, -WordInk(font).top()),
                word);
            painter.end();
            QCOMPARE(shot.copy(room), expected);
        }
        // The line still goes in the friend's language.
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(QString::fromStdString(m_stores->session.GetMessageText()), QString("VIMLO: dag eva "));
        QVERIFY(QFile::remove(QString::fromStdString(setting)));
    }

    void headingNamesTheRecipient()
    {
        GoToCompose(0); // to Per
        const QImage shot = Compose()->findChild<CMessageCanvas*>("canvas")->grab().toImage();
        QImage expected(300, 60, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        QFont font(QStringLiteral("Kids"));
        font.setPixelSize(40);
        font.setWeight(QFont::Thin);
        painter.setFont(font);
        painter.setPen(QColor(33, 81, 140));
        painter.drawText(30, 10 + QFontMetrics(font).ascent(), QStringLiteral("Til: Per"));
        painter.end();
        QCOMPARE(shot.copy(0, 0, 300, 60).convertToFormat(QImage::Format_RGB32).copy(10, 5, 280, 50),
                 expected.copy(10, 5, 280, 50));
    }
};

int main(int argc, char** argv)
{
    // A screen large enough for the whole main window.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VIMLO_TEST_DATA "/screen.json");
    QApplication app(argc, argv);
    ComposeScreenTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ComposeScreenTest.moc"
