// CPictureListBox: sort order, the drawn rows (checked on grabbed pixels), pictures
// from files, selection by mouse and keys, and that emptying frees every record.

#include "widgets/PictureListBox.h"

#include "common/Baseline.h"
#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <QtTest>

#include <memory>

namespace
{

const QColor kWhite(255, 255, 255);
const QColor kSelectedFill = CPictureListBox::kSelectedFill;
const QColor kSelectedFrame = CPictureListBox::kSelectedFrame;
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 160, 0);

QImage Shot(CPictureListBox& list)
{
    // The view lays its rows out in a posted pass; let it run first.
    QCoreApplication::processEvents();
    return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Runs the body with `folder` as the working directory, where "unknown.bmp" is looked for.
class WorkingDirectory
{
  public:
    explicit WorkingDirectory(const QString& folder) : m_strOld(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~WorkingDirectory() { QDir::setCurrent(m_strOld); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    QString m_strOld;
};

} // namespace

class TestPictureListBox : public QObject
{
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    QString m_strHalves;  // 37 x 23, 256 colours: left half red, right half blue
    QString m_strUnknown; // a folder with a green "unknown.bmp"
    QString m_strEmpty;   // a folder without one

    std::unique_ptr<CPictureListBox> MakeList(bool sorted, int height = 300, int width = 432)
    {
        auto list = std::make_unique<CPictureListBox>(sorted);
        list->resize(width, height);
        list->show();
        if (!QTest::qWaitForWindowExposed(list.get()))
            qWarning("list window not exposed");
        return list;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char* face : {"/Andika-Regular.ttf", "/Andika-Bold.ttf"})
        {
            const int id = QFontDatabase::addApplicationFont(QStringLiteral(VIMLO_FONT_DIR) + face);
            QVERIFY2(id >= 0, face);
            QFont::insertSubstitution(QStringLiteral("Kids"),
                                      QFontDatabase::applicationFontFamilies(id).first());
        }

        QImage halves(37, 23, QImage::Format_Indexed8);
        halves.setColorTable({kRed.rgb(), kBlue.rgb()});
        for (int y = 0; y < halves.height(); ++y)
            for (int x = 0; x < halves.width(); ++x)
                halves.setPixel(x, y, x < 18 ? 0 : 1);
        m_strHalves = m_dir.filePath(QStringLiteral("halves.bmp"));
        QVERIFY(halves.save(m_strHalves));

        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("with-unknown")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("without")));
        m_strUnknown = m_dir.filePath(QStringLiteral("with-unknown"));
        m_strEmpty = m_dir.filePath(QStringLiteral("without"));
        QImage green(20, 20, QImage::Format_RGB32);
        green.fill(kGreen);
        QVERIFY(green.save(m_strUnknown + QStringLiteral("/unknown.bmp")));
    }

    void sortOrder_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QStringList>("added");    // "text|status" in the order added
        QTest::addColumn<QStringList>("expected"); // the rows' sort texts, top to bottom

        QTest::newRow("new e-mails first")
            << true << QStringList{"Ola|Lest ", "Kari|0Ny! ", "Per|Lest ", "Anne|0Ny! "}
            << QStringList{"0Ny! ", "0Ny! ", "Lest ", "Lest "};
        QTest::newRow("Norwegian letters after Z")
            << true << QStringList{"Åse|", "Zara|", "Øystein|", "Ærlig|", "Bjørn|", "anna|"}
            << QStringList{"anna", "Bjørn", "Zara", "Ærlig", "Øystein", "Åse"};
        QTest::newRow("case does not count") << true << QStringList{"bob|", "Anne|", "alf|", "Berit|"}
                                             << QStringList{"alf", "Anne", "Berit", "bob"};
        QTest::newRow("status before main text")
            << true << QStringList{"Zorro|Anna", "Bo|"} << QStringList{"Anna", "Bo"};
        QTest::newRow("unsorted keeps the order added")
            << false << QStringList{"Skrive en ny e-post|", "Lese e-post|"}
            << QStringList{"Skrive en ny e-post", "Lese e-post"};
    }

    void sortOrder()
    {
        QFETCH(bool, sorted);
        QFETCH(QStringList, added);
        QFETCH(QStringList, expected);
        auto list = MakeList(sorted);
        int id = 100;
        for (const QString& entry : added)
        {
            const QStringList parts = entry.split(QLatin1Char('|'));
            const int index = list->AddItem(++id, parts[0], m_strHalves, QString(), parts[1]);
            // The index returned is where the row landed.
            QVERIFY(list->GetItemData(index));
            QCOMPARE(list->GetItemData(index)->m_nItemId, id);
            QCOMPARE(list->GetItemData(index)->m_strText, parts[0]);
        }
        QStringList order;
        for (int i = 0; i < list->GetCount(); ++i)
            order << list->SortText(i);
        QCOMPARE(order, expected);
    }

    void equalNamesKeepTheirOrder()
    {
        auto list = MakeList(true);
        list->AddItem(1, QStringLiteral("Kari"), m_strHalves, {}, {});
        list->AddItem(2, QStringLiteral("kari"), m_strHalves, {}, {});
        QCOMPARE(list->AddItem(3, QStringLiteral("KARI"), m_strHalves, {}, {}), 2);
        QCOMPARE(list->AddItem(4, QStringLiteral("Jens"), m_strHalves, {}, {}), 0);
        QCOMPARE(list->GetItemData(1)->m_nItemId, 1);
        QCOMPARE(list->GetItemData(3)->m_nItemId, 3);
    }

    // A long inbox: new mail first, and within new and read the order of arrival.
    void manyRowsSortLikeTheirArrival()
    {
        auto list = MakeList(true);
        QList<int> newIds;
        QList<int> readIds;
        for (int id = 1; id <= 60; ++id)
        {
            const bool isNew = id % 3 == 0 || id % 7 == 0;
            (isNew ? newIds : readIds) << id;
            list->AddItem(id, QStringLiteral("Anna"), m_strHalves, QString(),
                          isNew ? QStringLiteral("0Ny! ") : QStringLiteral("Lest "));
        }
        QList<int> shown;
        for (int row = 0; row < list->GetCount(); ++row)
            shown << list->GetItemData(row)->m_nItemId;
        QCOMPARE(shown, newIds + readIds);
    }

    // Rows added together go where adding them one by one puts them: equal
    // sort texts in the order added, after the rows already there, and texts
    // the collator holds equal (case) as one. "id:text:status" per row.
    void addsManyAsOneByOne_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QStringList>("before"); // added one by one first
        QTest::addColumn<QStringList>("added");  // then together
        QTest::newRow("an inbox, new and read mixed")
            << true << QStringList{} << QStringList{"1:Anna:Lest ", "2:Anna:0Ny! ", "3:Bo:Lest ",
                                                    "4:Bo:0Ny! ",   "5:Anna:0Ny! ", "6:Cy:Lest "};
        QTest::newRow("after rows already there") << true << QStringList{"1:Anna:0Ny! ", "2:Bo:Lest "}
                                                  << QStringList{"3:Cy:Lest ", "4:Dag:0Ny! ", "5:Eva:0Ny! "};
        QTest::newRow("names, Norwegian order and case")
            << true << QStringList{"1:Åse:", "2:kari:"}
            << QStringList{"3:Kari:", "4:Øyvind:", "5:Anna:", "6:Zara:", "7:KARI:", "8:2b:"};
        QTest::newRow("an unsorted list keeps the order added")
            << false << QStringList{"1:Bo:"} << QStringList{"2:Anna:", "3:Cy:"};
    }
    void addsManyAsOneByOne()
    {
        QFETCH(bool, sorted);
        QFETCH(QStringList, before);
        QFETCH(QStringList, added);
        const auto add = [this](CPictureListBox& list, const QString& row)
        {
            const QStringList parts = row.split(':');
            list.AddItem(parts[0].toInt(), parts[1], m_strHalves, QString(), parts[2]);
        };
        const auto ids = [](const CPictureListBox& list)
        {
            QList<int> shown;
            for (int row = 0; row < list.GetCount(); ++row)
                shown << list.GetItemData(row)->m_nItemId;
            return shown;
        };
        auto oneByOne = MakeList(sorted);
        auto together = MakeList(sorted);
        for (const QString& row : before)
        {
            add(*oneByOne, row);
            add(*together, row);
        }
        for (const QString& row : added)
            add(*oneByOne, row);
        int chosen = -1;
        if (!before.isEmpty())
        {
            together->SetCurSel(together->GetCount() - 1);
            chosen = together->GetItemData(together->GetCurSel())->m_nItemId;
        }
        std::vector<PictureRowText> rows;
        for (const QString& row : added)
        {
            const QStringList parts = row.split(':');
            rows.push_back({parts[0].toInt(), parts[1], m_strHalves, QString(), parts[2]});
        }
        together->AddItems(std::move(rows));
        QCOMPARE(ids(*together), ids(*oneByOne));
        QCOMPARE(together->GetCount(), before.size() + added.size());
        QCOMPARE(CPictureListBox::LiveRecords(), 2 * together->GetCount());
        // The row chosen before is still the one chosen.
        if (chosen > 0)
            QCOMPARE(together->GetItemData(together->GetCurSel())->m_nItemId, chosen);
        const PictureItem* first = together->GetItemData(0);
        QVERIFY(QFileInfo(first->m_strPictureFile).isAbsolute());
    }

    // Rows that share a file share its picture, read when a row is first
    // shown or asked for; after ResetContent a changed file is read again.
    void picturesAreReadAgainAfterReset()
    {
        const QString file = m_dir.filePath(QStringLiteral("changing.bmp"));
        QImage red(20, 20, QImage::Format_RGB32);
        red.fill(kRed);
        QVERIFY(red.save(file));
        auto list = MakeList(true);
        list->AddItem(1, QStringLiteral("Anna"), file, {}, {});
        QCOMPARE(QColor(list->GetItemData(0)->m_dcPicture.toImage().pixel(5, 5)), kRed);
        QImage blue(20, 20, QImage::Format_RGB32);
        blue.fill(kBlue);
        QVERIFY(blue.save(file));
        list->AddItem(2, QStringLiteral("Bo"), file, {}, {});
        QCOMPARE(QColor(list->GetItemData(1)->m_dcPicture.toImage().pixel(5, 5)), kRed);

        list->ResetContent();
        list->AddItem(1, QStringLiteral("Anna"), file, {}, {});
        QCOMPARE(QColor(list->GetItemData(0)->m_dcPicture.toImage().pixel(5, 5)), kBlue);
        list->AddItem(2, QStringLiteral("Bo"), m_strEmpty + QStringLiteral("/none.bmp"), {}, {});
        QVERIFY(list->GetItemData(1)->m_dcPicture.isNull());
    }

    // A picture named relative to the working folder is the one that folder
    // held when the row was added, even when it is read later elsewhere.
    void relativePictureNameKeepsItsFolder()
    {
        auto list = MakeList(false);
        {
            WorkingDirectory folder(m_strUnknown);
            list->AddItem(1, QStringLiteral("Anna"), QStringLiteral("unknown.bmp"), QString(), QString());
        }
        WorkingDirectory elsewhere(m_strEmpty);
        QCOMPARE(QColor(list->GetItemData(0)->m_dcPicture.toImage().pixel(5, 5)), kGreen);
    }

    // The status is drawn without its leading "0"s; painting leaves the record as it was.
    void statusDrawnWithoutLeadingZeros()
    {
        auto list = MakeList(true);
        list->AddItem(7, QString(), m_strEmpty + QStringLiteral("/none.bmp"), QString(),
                      QStringLiteral("00Ny! "));
        const QImage shot = Shot(*list);
        QCOMPARE(list->GetItemData(0)->m_strStatus, QStringLiteral("00Ny! "));
        QCOMPARE(list->SortText(0), QStringLiteral("00Ny! "));

        // The row as it must look: white, with the status text alone, in its font and colour.
        auto expect = [&](const QString& status)
        {
            QImage row(shot.width(), CPictureListBox::kRowHeight, QImage::Format_RGB32);
            row.fill(kWhite);
            QPainter painter(&row);
            painter.setFont(list->SmallBoldFont());
            painter.setPen(QColor(33, 81, 140));
            painter.drawText(125, 60 + QFontMetrics(list->SmallBoldFont()).ascent(), status);
            return row;
        };
        const QImage drawn = shot.copy(0, 0, shot.width(), CPictureListBox::kRowHeight);
        QCOMPARE(drawn, expect(QStringLiteral("Ny! ")));
        QVERIFY(drawn != expect(QStringLiteral("00Ny! ")));
    }

    void selectedRowColours()
    {
        auto list = MakeList(false);
        list->AddItem(1, QStringLiteral("Anna"), m_strHalves, QString(), QString());
        list->AddItem(2, QStringLiteral("Bo"), m_strHalves, QString(), QString());
        list->SetCurSel(0);
        QCOMPARE(list->GetCurSel(), 0);
        const QImage shot = Shot(*list);
        const int right = shot.width() - 1;

        // Selected row 0: a clear light blue right of the picture, a dark blue
        // frame two pixels wide round the row.
        QCOMPARE(QColor(shot.pixel(right - 3, 90)), kSelectedFill);
        QCOMPARE(QColor(shot.pixel(300, 95)), kSelectedFill);
        for (int edge = 0; edge < CPictureListBox::kSelectedFrameWidth; ++edge)
        {
            QCOMPARE(QColor(shot.pixel(right - edge, 50)), kSelectedFrame);
            QCOMPARE(QColor(shot.pixel(300, edge)), kSelectedFrame);
            QCOMPARE(QColor(shot.pixel(300, 99 - edge)), kSelectedFrame);
        }
        QCOMPARE(QColor(shot.pixel(300, CPictureListBox::kSelectedFrameWidth)), kSelectedFill);
        // A selection a child can see: far from white, and unlike an unselected row.
        QVERIFY(kSelectedFill.lightness() < 215);
        // The name lies on the fill: nowhere right of the picture is the row white.
        for (int y = CPictureListBox::kSelectedFrameWidth; y < 100 - CPictureListBox::kSelectedFrameWidth;
             ++y)
            for (int x = 100; x < right - 1; ++x)
                QVERIFY2(QColor(shot.pixel(x, y)) != kWhite, qPrintable(QString("(%1, %2)").arg(x).arg(y)));
        // The picture is drawn over the frame's left part.
        QCOMPARE(QColor(shot.pixel(0, 50)), kRed);
        QCOMPARE(QColor(shot.pixel(99, 50)), kBlue);
        // Row 1 is white right of its picture, without a frame.
        QCOMPARE(QColor(shot.pixel(right - 3, 190)), kWhite);
        QCOMPARE(QColor(shot.pixel(right, 150)), kWhite);
        QCOMPARE(QColor(shot.pixel(300, 100)), kWhite);
        QCOMPARE(QColor(shot.pixel(10, 150)), kRed);
    }

    // A picture of any size fills the square, pixel for pixel without blending.
    void pictureStretchedIntoTheSquare()
    {
        auto list = MakeList(false);
        list->AddItem(1, QStringLiteral("Anna"), m_strHalves, QString(), QString());
        const PictureItem* record = list->GetItemData(0);
        QCOMPARE(record->m_nWidth, 37);
        QCOMPARE(record->m_nHeight, 23);
        const QImage shot = Shot(*list);
        QSet<QRgb> colours;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                colours.insert(shot.pixel(x, y));
        QCOMPARE(colours, (QSet<QRgb>{kRed.rgb(), kBlue.rgb()}));
        QCOMPARE(QColor(shot.pixel(0, 0)), kRed);
        QCOMPARE(QColor(shot.pixel(99, 99)), kBlue);
        QCOMPARE(QColor(shot.pixel(45, 50)), kRed);
        QCOMPARE(QColor(shot.pixel(52, 50)), kBlue);
    }

    void topDownPictureDrawnUpright()
    {
        auto list = MakeList(false);
        list->AddItem(1, QStringLiteral("Anna"), QStringLiteral(VIMLO_TEST_DATA "/topdown.bmp"), {}, {});
        QCOMPARE(list->GetItemData(0)->m_nHeight, -8);
        QCOMPARE(list->GetItemData(0)->m_nWidth, 8);
        const QImage shot = Shot(*list);
        QCOMPARE(QColor(shot.pixel(50, 10)), kRed);
        QCOMPARE(QColor(shot.pixel(50, 90)), kBlue);
    }

    void pictureFallbacks_data()
    {
        QTest::addColumn<bool>("unknownThere");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("painted");

        QTest::newRow("empty path: unknown.bmp") << true << QString() << true;
        QTest::newRow("empty path, no unknown.bmp") << false << QString() << false;
        QTest::newRow("missing file") << true << QStringLiteral("no-such.bmp") << false;
        // A file that is there but no picture (a text file copied in under a
        // picture's name) is drawn as someone unknown, not left blank.
        QTest::newRow("not a picture: unknown.bmp")
            << true << QStringLiteral(VIMLO_TEST_DATA "/../CMakeLists.txt") << true;
        QTest::newRow("not a picture, no unknown.bmp")
            << false << QStringLiteral(VIMLO_TEST_DATA "/../CMakeLists.txt") << false;
    }

    void pictureFallbacks()
    {
        QFETCH(bool, unknownThere);
        QFETCH(QString, path);
        QFETCH(bool, painted);
        WorkingDirectory folder(unknownThere ? m_strUnknown : m_strEmpty);
        auto list = MakeList(false);
        list->AddItem(1, QStringLiteral("Anna"), path, QString(), QString());
        const PictureItem* record = list->GetItemData(0);
        QCOMPARE(record->m_dcPicture.isNull(), !painted);
        QCOMPARE(record->m_nWidth, painted ? 20 : 0);
        QCOMPARE(record->m_nHeight, painted ? 20 : 0);

        // The row still works: selected, its square stays as the list's background.
        list->SetCurSel(0);
        const QImage shot = Shot(*list);
        QCOMPARE(QColor(shot.pixel(50, 50)), painted ? kGreen : kWhite);
        QCOMPARE(QColor(shot.pixel(300, 95)), kSelectedFill);
    }

    void rowsAndScrollBar()
    {
        auto list = MakeList(false, 200);
        QCOMPARE(list->frameWidth(), 0);
        list->AddItem(0, QStringLiteral("Skrive en ny e-post"), m_strHalves, {}, {});
        list->AddItem(1, QStringLiteral("Lese e-post"), m_strHalves, {}, {});
        QCOMPARE(list->visualItemRect(list->item(1)), QRect(0, 100, list->viewport()->width(), 100));
        QTRY_VERIFY(!list->verticalScrollBar()->isVisible());
        list->AddItem(2, QStringLiteral("Tre"), m_strHalves, {}, {});
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());

        // Rows follow the list's width when the screen places it after filling it.
        list->SetCurSel(0);
        list->resize(600, 200);
        QTRY_COMPARE(list->visualItemRect(list->item(0)).width(), list->viewport()->width());
        QCOMPARE(QColor(Shot(*list).pixel(list->viewport()->width() - 3, 90)), kSelectedFill);
    }

    void selectionByMouseAndKeys()
    {
        auto list = MakeList(false);
        for (int i = 0; i < 3; ++i)
            list->AddItem(10 + i, QStringLiteral("Rad %1").arg(i), m_strHalves, {}, {});
        QSignalSpy changes(list.get(), &CPictureListBox::SelChange);
        QCOMPARE(list->GetCurSel(), -1);

        // Setting the selection from the program is not reported.
        list->SetCurSel(2);
        QCOMPARE(list->GetCurSel(), 2);
        list->SetCurSel(-1);
        QCOMPARE(list->GetCurSel(), -1);
        list->SetCurSel(7);
        QCOMPARE(list->GetCurSel(), -1);
        QCOMPARE(changes.count(), 0);

        QWindow* window = list->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, list->viewport()->mapTo(list.get(), QPoint(200, 150)));
        QCOMPARE(list->GetCurSel(), 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(list->GetItemData(list->GetCurSel())->m_nItemId, 11);

        QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->GetCurSel(), 2);
        QCOMPARE(changes.count(), 2);
    }

    // A teacher finds a child among 500 by typing the first letters of the
    // name: the row is chosen (as a click would) and scrolled into sight.
    void typingTheFirstLettersFindsTheRow()
    {
        auto list = MakeList(true, 400);
        std::vector<PictureRowText> rows;
        for (int i = 0; i < 500; ++i)
            rows.push_back(
                {i, QStringLiteral("Barn %1").arg(i, 3, 10, QLatin1Char('0')), m_strHalves, {}, {}});
        rows.push_back({900, QStringLiteral("\u00c5se"), m_strHalves, {}, {}});
        rows.push_back({901, QStringLiteral("Ola"), m_strHalves, {}, {}});
        list->AddItems(std::move(rows));
        QSignalSpy changes(list.get(), &CPictureListBox::SelChange);
        list->setFocus();
        QTest::keyClicks(list.get(), QStringLiteral("ol"));
        QCOMPARE(list->GetItemData(list->GetCurSel())->m_nItemId, 901);
        QVERIFY(changes.count() >= 1);
        QVERIFY(list->viewport()->rect().intersects(list->visualItemRect(list->item(list->GetCurSel()))));
        // Letters typed after a pause start a new search; \u00c5 sorts last, as in Norwegian.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(list.get(), QStringLiteral("barn 42"));
        QCOMPARE(list->GetItemData(list->GetCurSel())->m_nItemId, 420);
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(list.get(), QStringLiteral("\u00e5"));
        QCOMPARE(list->GetItemData(list->GetCurSel())->m_nItemId, 900);
        QCOMPARE(list->GetCurSel(), list->GetCount() - 1);
    }

    void resetContentThenRefill()
    {
        const int before = CPictureListBox::LiveRecords();
        {
            auto list = MakeList(true);
            for (int i = 0; i < 3; ++i)
                list->AddItem(i, QStringLiteral("Navn %1").arg(i), m_strHalves, {}, QStringLiteral("0Ny! "));
            list->SetCurSel(1);
            QCOMPARE(CPictureListBox::LiveRecords(), before + 3);

            list->ResetContent();
            QCOMPARE(list->GetCount(), 0);
            QCOMPARE(list->GetCurSel(), -1);
            QVERIFY(!list->GetItemData(0));
            QCOMPARE(CPictureListBox::LiveRecords(), before);

            QCOMPARE(list->AddItem(5, QStringLiteral("Per"), m_strHalves, {}, {}), 0);
            QCOMPARE(list->AddItem(6, QStringLiteral("Ola"), m_strHalves, {}, {}), 0);
            QCOMPARE(list->GetCount(), 2);
            QCOMPARE(list->GetItemData(1)->m_nItemId, 5);
            QCOMPARE(CPictureListBox::LiveRecords(), before + 2);
            Shot(*list); // drawing must not touch freed records
        }
        // The list frees what is left when it goes.
        QCOMPARE(CPictureListBox::LiveRecords(), before);
    }

    // An empty list can carry a line for an adult; it goes with the first row.
    void emptyListShowsItsText()
    {
        auto list = MakeList(true);
        const QImage blank = Shot(*list);
        list->SetEmptyText(QStringLiteral("Trykk på «Programoppsett» for å legge til det første barnet."));
        const QImage told = Shot(*list);
        QVERIFY(told != blank);
        // The text keeps clear of the edges and wraps inside the list.
        for (int y = 0; y < told.height(); ++y)
        {
            QCOMPARE(QColor(told.pixel(0, y)), kWhite);
            QCOMPARE(QColor(told.pixel(told.width() - 1, y)), kWhite);
        }

        list->AddItem(1, QStringLiteral("Anna"), m_strHalves, QString(), QString());
        list->AddItem(2, QStringLiteral("Bo"), m_strHalves, QString(), QString());
        const QImage rows = Shot(*list);
        auto bare = MakeList(true);
        bare->AddItem(1, QStringLiteral("Anna"), m_strHalves, QString(), QString());
        bare->AddItem(2, QStringLiteral("Bo"), m_strHalves, QString(), QString());
        QCOMPARE(rows, Shot(*bare));
    }

    // An inbox-like list and the task list look as stored.
    void listsLookAsStored()
    {
        const QString data = QStringLiteral(VIMLO_TEST_DATA "/../../../data/");
        auto inbox = MakeList(true, 520, 466); // the inbox's own width
        inbox->AddItem(1, QStringLiteral("Kari"), data + QStringLiteral("ReadIcon.bmp"),
                       QStringLiteral("Wednesday, March 10, 2004 - 10:15"), QStringLiteral("Lest "));
        inbox->AddItem(2, QStringLiteral("Øystein"), data + QStringLiteral("WriteIcon.bmp"),
                       QStringLiteral("Friday, April 02, 2004 - 08:05"), QStringLiteral("0Ny! "));
        inbox->AddItem(3, QStringLiteral("Åse"), m_strHalves, QStringLiteral("Monday, May 03, 2004 - 17:40"),
                       QStringLiteral("0Ny! "));
        inbox->AddItem(4, QStringLiteral("Ingen"), m_strEmpty + QStringLiteral("/none.bmp"), QString(), {});
        inbox->AddItem(5, QStringLiteral("Mormor"), m_strHalves,
                       QStringLiteral("Wednesday, September 29, 2004 - 23:59"), QStringLiteral("Lest "));
        inbox->SetCurSel(1);
        QCoreApplication::processEvents();
        const QString dir = QCoreApplication::applicationDirPath();
        QString problem = CompareWithBaseline(
            inbox->grab().toImage(), QStringLiteral(VIMLO_TEST_DATA "/baseline/picturelist-inbox.png"), dir);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        WorkingDirectory folder(QStringLiteral(VIMLO_TEST_DATA "/../../../data"));
        auto task = MakeList(false, 200);
        task->AddItem(0, QStringLiteral("Skrive en ny e-post"), data + QStringLiteral("WriteIcon.bmp"), {},
                      {});
        task->AddItem(1, QStringLiteral("Lese e-post"), QString(), {}, {});
        task->SetCurSel(0);
        QCoreApplication::processEvents();
        problem = CompareWithBaseline(task->grab().toImage(),
                                      QStringLiteral(VIMLO_TEST_DATA "/baseline/picturelist-task.png"), dir);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_MAIN(TestPictureListBox)
#include "tst_picturelistbox.moc"
