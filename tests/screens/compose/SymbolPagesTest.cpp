// A category of 125 symbols on the compose screen, driven through the real
// main window as a child would: the row shows them a page at a time, the
// large arrows, the keys and the scan reach every page, a symbol dragged or
// tapped from any page lands as itself, and the core words are one press
// away. The pictures are decoded as the pages show them.

#include "app/VimloDlg.h"
#include "model/Stores.h"
#include "platform/Clock.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Speech.h"
#include "screens/compose/ComposeScreen.h"
#include "screens/compose/SymbolPictureCache.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "widgets/ChoiceButton.h"
#include "widgets/FocusRing.h"
#include "widgets/PictureButton.h"
#include "widgets/Scanner.h"

#include "common/ProgramWindow.h"
#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/WindowPointer.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{

constexpr int kHumans = 125; // category 0
constexpr int kFood = 20;    // category 1
constexpr int kPerPage = 18; // two rows of nine
constexpr int kPace = 1500;

QStringList SymbolFiles()
{
    QStringList files;
    for (int i = 0; i < kHumans; ++i)
        files << QString("hum_%1.bmp").arg(i, 3, 10, QChar('0'));
    for (int i = 0; i < kFood; ++i)
        files << QString("food_%1.bmp").arg(i, 2, 10, QChar('0'));
    return files;
}

// Each symbol's word is "ord" and its file's number: hum_007 is "ord007", food_03 "mat03".
QByteArray Language()
{
    QByteArray text = "Norsk\n";
    for (int i = 0; i < kHumans; ++i)
        text += QString("hum_%1 ord%1\n").arg(i, 3, 10, QChar('0')).toLatin1();
    for (int i = 0; i < kFood; ++i)
        text += QString("food_%1 mat%1\n").arg(i, 2, 10, QChar('0')).toLatin1();
    return text;
}

// The core words' list: a comment, a name the library lacks, one named twice,
// spaces and a CR LF line end.
const QByteArray kCoreWords =
    "# the words of every day\nfood_03\r\n  hum_100 \nno_such_symbol\nhum_100\nfood_00\n";

} // namespace

class SymbolPagesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingSpeech* m_speech = nullptr;
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<CVimloDlg> m_dialog;
    QStringList m_decoded; // the picture files decoded, by name

    QString Folder() const { return m_dir.path() + "/"; }
    QWindow* Window() const { return m_dialog->windowHandle(); }
    CComposeScreen* Compose() const
    {
        return static_cast<CComposeScreen*>(m_dialog->GetScreen(screens::Compose));
    }
    CSymbolListCtrl* Row() const { return Compose()->findChild<CSymbolListCtrl*>("symbols"); }
    CChoiceButton* Button(const char* name) const { return Compose()->findChild<CChoiceButton*>(name); }
    QPoint ListItem(int item) const { return SymbolListItemPoint(m_dialog.get(), *Compose(), item); }
    QPoint Slot(int slot) const { return CanvasPlacePoint(m_dialog.get(), *Compose(), slot); }
    QString PlacedSymbols() const { return ::PlacedSymbols(*Compose()); }
    QWidget* Focus() const { return m_dialog->focusWidget(); }

    void Keys(const QList<int>& keys)
    {
        for (const int key : keys)
            QTest::keyClick(Window(), Qt::Key(key));
        QCoreApplication::processEvents();
    }

    void ClickCategory(int category)
    {
        QListWidget* categories = Compose()->findChild<QListWidget*>("categories");
        QTest::mouseClick(Window(), Qt::LeftButton, {},
                          PointInWindow(m_dialog.get(), categories->viewport(),
                                        categories->visualItemRect(categories->item(category)).center()));
    }

    // The symbols the row shows now, as "category/image" in item order.
    QString RowShows() const
    {
        QStringList shown;
        for (int item = 0; item < Row()->count(); ++item)
            shown
                << QString("%1/%2").arg(Row()->SymbolAt(item)->nCategory).arg(Row()->SymbolAt(item)->nImage);
        return shown.join(' ');
    }

    // What the row shows on page `page` of category 0.
    static QString HumanPage(int page)
    {
        QStringList shown;
        for (int image = page * kPerPage; image < std::min(kHumans, (page + 1) * kPerPage); ++image)
            shown << QString("0/%1").arg(image);
        return shown.join(' ');
    }

    void GoToCompose()
    {
        ClickPictureRow(static_cast<CStartScreen*>(m_dialog->GetScreen(screens::Start))
                            ->findChild<CPictureListBox*>("users"),
                        "Ola");
        ClickButton(m_dialog->findChild<CPictureButton*>("next"));
        ClickPictureRow(static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task))
                            ->findChild<CPictureListBox*>("tasks"),
                        0);
        ClickButton(m_dialog->findChild<CPictureButton*>("next"));
        ClickPictureRow(m_dialog->GetScreen(screens::Recipient)->findChild<CPictureListBox*>("friends"), 0);
        ClickButton(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Compose));
        m_speech->Clear();
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        InstallRecordingSound();
        m_speech = InstallRecordingSpeech();
        QDir(m_dir.path()).mkpath("Symbols");
        QDir(m_dir.path()).mkpath("Languages");
        QVERIFY(WriteSymbolPictures(m_dir.filePath("Symbols"), SymbolFiles(), 2));
        QFile language(m_dir.filePath("Languages/norsk.language"));
        QVERIFY(language.open(QIODevice::WriteOnly));
        language.write(Language());
        QFile core(m_dir.filePath("Symbols/core.txt"));
        QVERIFY(core.open(QIODevice::WriteOnly));
        core.write(kCoreWords);
        SetSymbolFileDecoder(
            [this](const std::string& path)
            {
                m_decoded << QFileInfo(QString::fromStdString(path)).fileName();
                QImage picture;
                std::int32_t height = 0, width = 0;
                platform::LoadBitmapFile(QString::fromStdString(path), picture, nullptr, height, width);
                return picture;
            });
    }

    void cleanupTestCase() { SetSymbolFileDecoder(nullptr); }

    void init()
    {
        QVERIFY(QDir::setCurrent(m_dir.path()));
        for (const QString& name : QDir(m_dir.path()).entryList({"*.vimlo"}, QDir::Files))
            QFile::remove(m_dir.filePath(name));
        {
            CStores stores;
            stores.users.SetFileName(m_dir.filePath("userlist.vimlo").toStdString());
            auto add = [&](const char* name)
            {
                auto user = std::make_unique<CUser>();
                user->SetName(name);
                user->SetEmail(std::string(name) + "@skole.test");
                user->SetLanguage("Norsk");
                user->SetLocal(true, 0);
                return stores.users.Add(std::move(user));
            };
            CUser* ola = add("Ola");
            const CUser* kari = add("Kari");
            ola->AddFriend(kari->GetId(), "");
            stores.users.Save();
        }
        m_decoded.clear();
        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, Folder());
        QVERIFY(ShowMainWindow(*m_dialog));
        QTRY_VERIFY(!Compose()->IsLoading());
        platform::SetSpeechSettings({});
        m_dialog->AccessSettings() = {};
    }

    void cleanup()
    {
        m_dialog.reset();
        m_stores.reset();
    }

    // The load decodes one picture of each category, for its icon; the screen
    // then only the page it shows, and each page as it is turned to.
    void onlyThePagesShownAreDecoded()
    {
        QCOMPARE(m_stores->symbols.GetCount(), kHumans + kFood);
        QCOMPARE(m_decoded.first(2), (QStringList{"food_00.bmp", "hum_000.bmp"}));
        GoToCompose();
        QCOMPARE(Row()->count(), kPerPage);
        QVERIFY2(m_decoded.size() <= 2 + kPerPage, qPrintable(m_decoded.join(' ')));
        for (const QString& name : m_decoded)
            QVERIFY2(name.startsWith("food_00") || name < QString("hum_018"), qPrintable(name));
        ClickButton(Button("nextPage"));
        QCOMPARE(m_decoded.count("hum_018.bmp"), 1);
        QVERIFY(!m_decoded.contains("hum_036.bmp"));
        QVERIFY(m_decoded.size() <= 2 + 2 * kPerPage);
    }

    // Each row: presses of the arrows ("<" and ">"), then the page shown.
    void arrowsTurnThePages_data()
    {
        QTest::addColumn<QString>("presses");
        QTest::addColumn<int>("page");
        QTest::newRow("none") << "" << 0;
        QTest::newRow("one on") << ">" << 1;
        QTest::newRow("to the last page, which is not full") << ">>>>>>" << 6;
        QTest::newRow("on from the last comes the first") << ">>>>>>>" << 0;
        QTest::newRow("back from the first comes the last") << "<" << 6;
        QTest::newRow("on and back") << ">>><" << 2;
    }

    void arrowsTurnThePages()
    {
        QFETCH(QString, presses);
        QFETCH(int, page);
        GoToCompose();
        QVERIFY(Button("previousPage")->isVisible());
        QVERIFY(Button("nextPage")->isVisible());
        // Arrows as tall as the row, for a child's hand.
        QCOMPARE(Button("nextPage")->height(), Row()->height());
        QVERIFY(Button("nextPage")->width() >= 60);
        QCOMPARE(Row()->GetPageCount(), 7);
        for (const QChar press : presses)
            QTest::mouseClick(Window(), Qt::LeftButton, {},
                              PointInWindow(m_dialog.get(),
                                            Button(press == '>' ? "nextPage" : "previousPage"),
                                            QPoint(30, 100)));
        QCOMPARE(Row()->GetPage(), page);
        QCOMPARE(RowShows(), HumanPage(page));
        // The mark of the page shown is white, the others dark blue.
        const QImage shot = Compose()->grab().toImage();
        const QRect row = Row()->geometry();
        const int y =
            (row.bottom() + Compose()->findChild<CMessageCanvas*>("canvas")->geometry().top()) / 2 + 2;
        for (int mark = 0; mark < 7; ++mark)
            QCOMPARE(shot.pixelColor(row.center().x() - 3 * 16 + mark * 16, y),
                     mark == page ? QColor(Qt::white) : QColor(33, 81, 140));
        // A category of one page has no arrows.
        ClickCategory(1);
        QCOMPARE(RowShows().split(' ').size(), kPerPage);
        ClickButton(Button("nextPage"));
        QCOMPARE(RowShows(), "1/18 1/19");
        ClickCategory(1);
        QCOMPARE(Row()->GetPage(), 0);
    }

    // A symbol dragged from the third page, or tapped there, lands as itself,
    // and the line says its word.
    void placingFromALaterPage()
    {
        platform::FakeSteadyClock clock;
        GoToCompose();
        ClickButton(Button("nextPage"));
        ClickButton(Button("nextPage"));
        QCOMPARE(Row()->GetPage(), 2);
        DragWithPointer(Window(), ListItem(4), Slot(2));
        QCOMPARE(PlacedSymbols(), QString("2:0/40"));
        QCOMPARE(m_speech->said, QStringList{"nb: ord040"});
        QCOMPARE(Row()->GetPage(), 2);
        // Tapping, on the last page: the first empty place.
        m_dialog->AccessSettings().tapToPlace = true;
        ClickButton(Button("previousPage"));
        ClickButton(Button("previousPage"));
        ClickButton(Button("previousPage"));
        clock.Advance(1000);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, ListItem(16));
        QCOMPARE(PlacedSymbols(), QString("0:0/124 2:0/40"));
        // Moved on the canvas, still itself.
        DragWithPointer(Window(), Slot(2), Slot(7));
        QCOMPARE(PlacedSymbols(), QString("0:0/124 7:0/40"));
        ClickButton(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(QString::fromStdString(m_stores->session.GetMessageText()),
                 QString("VIMLO: ord124 ord040 "));
    }

    // Right and Left go on past the ends of a page to the next and the
    // previous one; Page Down and Page Up turn a page; Space places.
    void keysReachEveryPage()
    {
        GoToCompose();
        QCOMPARE(Focus(), Compose()->findChild<QListWidget*>("categories"));
        // Tab: the core words, the two arrows, then the symbols.
        Keys({Qt::Key_Tab});
        QCOMPARE(Focus(), Button("coreWords"));
        Keys({Qt::Key_Tab, Qt::Key_Tab});
        QCOMPARE(Focus(), Button("nextPage"));
        Keys({Qt::Key_Return});
        QCOMPARE(Row()->GetPage(), 1);
        Keys({Qt::Key_Tab});
        QCOMPARE(Focus(), Row());
        Keys({Qt::Key_Right, Qt::Key_Down});
        QCOMPARE(Row()->currentRow(), 10);
        Keys({Qt::Key_Space});
        QCOMPARE(PlacedSymbols(), QString("0:0/28"));
        for (int i = 0; i < 8; ++i)
            Keys({Qt::Key_Right});
        QCOMPARE(Row()->GetPage(), 2);
        QCOMPARE(Row()->currentRow(), 0);
        Keys({Qt::Key_Left});
        QCOMPARE(Row()->GetPage(), 1);
        QCOMPARE(Row()->currentRow(), kPerPage - 1);
        Keys({Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown});
        QCOMPARE(Row()->GetPage(), 6);
        // The last page holds seventeen: the place is kept as near as it can be.
        QCOMPARE(Row()->currentRow(), 16);
        Keys({Qt::Key_Right});
        QCOMPARE(Row()->GetPage(), 0);
        Keys({Qt::Key_PageUp, Qt::Key_Enter});
        QCOMPARE(Row()->GetPage(), 6);
        QCOMPARE(PlacedSymbols(), QString("0:0/28 1:0/108"));
    }

    // The core words are one press away from any category and page: they
    // show in the row in the list's order, and land as themselves.
    void coreWordsOnePressAway()
    {
        GoToCompose();
        CChoiceButton* core = Button("coreWords");
        QVERIFY(core->isVisible());
        // Below the categories, as wide as they are.
        const QRect categories = Compose()->findChild<QListWidget*>("categories")->geometry();
        QCOMPARE(core->geometry().left(), categories.left());
        QCOMPARE(core->width(), categories.width());
        QVERIFY(core->geometry().top() > categories.bottom() + 4);
        QVERIFY(core->height() >= 56);
        ClickButton(Button("nextPage"));
        ClickButton(Button("nextPage"));
        QTest::mouseClick(Window(), Qt::LeftButton, {},
                          PointInWindow(m_dialog.get(), core, core->rect().center()));
        QVERIFY(core->isChecked());
        QCOMPARE(RowShows(), QString("1/3 0/100 1/0"));
        QCOMPARE(Row()->GetPage(), 0);
        QVERIFY(!Button("nextPage")->isVisible());
        QCOMPARE(m_stores->session.GetCategory(), 0);
        DragWithPointer(Window(), ListItem(1), Slot(0));
        DragWithPointer(Window(), ListItem(0), Slot(1));
        QCOMPARE(PlacedSymbols(), QString("0:0/100 1:1/3"));
        QCOMPARE(m_speech->said, (QStringList{"nb: ord100", "nb: mat03"}));
        // A category again: its symbols, the core words' button let go.
        ClickCategory(1);
        QVERIFY(!core->isChecked());
        QCOMPARE(RowShows().left(7), QString("1/0 1/1"));
        // With the keys: Space on the button.
        Keys({Qt::Key_Tab, Qt::Key_Space});
        QCOMPARE(Focus(), core);
        QCOMPARE(RowShows(), QString("1/3 0/100 1/0"));
        ClickButton(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(QString::fromStdString(m_stores->session.GetMessageText()), QString("VIMLO: ord100 mat03 "));
    }

    // With one switch: the scan goes from the categories to the core words,
    // the arrows and the symbols; a pick on an arrow turns a page and leaves
    // the scan there, so a later page is a pick away each.
    void scanningReachesALaterPage()
    {
        platform::FakeSteadyClock clock;
        GoToCompose();
        platform::CAccessSettings settings;
        settings.scanning = true;
        settings.switches = 1;
        settings.pick = platform::ScanSwitch::Space;
        settings.paceMs = kPace;
        m_dialog->AccessSettings() = settings;
        CScanner& scanner = *m_dialog->findChild<CScanner*>(QString(), Qt::FindDirectChildrenOnly);
        const auto wait = [&](int steps)
        {
            for (int i = 0; i < steps; ++i)
            {
                clock.Advance(kPace);
                scanner.Poll();
            }
            QCoreApplication::processEvents();
        };
        scanner.Poll();
        QCOMPARE(scanner.GetGroup(), Compose()->findChild<QListWidget*>("categories"));
        wait(1);
        QCOMPARE(scanner.GetGroup(), Button("coreWords"));
        wait(2);
        QCOMPARE(scanner.GetGroup(), Button("nextPage"));
        Keys({Qt::Key_Space});
        clock.Advance(1000); // a hand that presses twice, not one that shakes
        Keys({Qt::Key_Space});
        QCOMPARE(Row()->GetPage(), 2);
        QCOMPARE(scanner.GetGroup(), Button("nextPage"));
        wait(1);
        QCOMPARE(scanner.GetGroup(), Row());
        Keys({Qt::Key_Space});
        QCOMPARE(scanner.GetLevel(), CScanner::Level::Items);
        wait(5);
        QCOMPARE(scanner.GetItem(), 5);
        Keys({Qt::Key_Space});
        QCOMPARE(PlacedSymbols(), QString("0:0/41"));
        // The core words too: round the groups to their button, a pick shows them.
        wait(1); // the way out, offered after the pick
        Keys({Qt::Key_Space});
        QCOMPARE(scanner.GetLevel(), CScanner::Level::Groups);
        while (scanner.GetGroup() != Button("coreWords"))
            wait(1);
        Keys({Qt::Key_Space});
        QCOMPARE(RowShows(), QString("1/3 0/100 1/0"));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VIMLO_TEST_DATA "/screen.json");
    QApplication app(argc, argv);
    SymbolPagesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "SymbolPagesTest.moc"
