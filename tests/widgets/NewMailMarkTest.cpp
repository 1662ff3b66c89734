// The new-mail mark: the count it shows, hidden at 0, and on a picture list's
// row: laid over the right end of its row, moving with the row when rows are
// added above it, made once per row, painted with the envelope and the red
// circle, and letting a click through to the row under it.

#include "widgets/NewMailMark.h"
#include "widgets/PictureListBox.h"

#include <QLabel>
#include <QtTest>

namespace
{

QLabel* CountOf(CNewMailMark* mark)
{
    return mark->findChild<QLabel*>("newMailCount");
}

// Where a child widget of the list's viewport is, in viewport pixels.
QRect InViewport(CPictureListBox& list, const QWidget* widget)
{
    return QRect(widget->mapTo(list.viewport(), QPoint(0, 0)), widget->size());
}

} // namespace

class NewMailMarkTest : public QObject
{
    Q_OBJECT

  private slots:
    void showsTheCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << false << "";
        QTest::newRow("one") << 1 << true << "1";
        QTest::newRow("the largest shown") << 99 << true << "99";
        QTest::newRow("more") << 100 << true << "99+";
    }

    void showsTheCount()
    {
        QFETCH(int, count);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QWidget window;
        window.resize(400, 100);
        auto* mark = new CNewMailMark(&window);
        mark->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        mark->SetCount(5);
        mark->SetCount(count);
        QCOMPARE(mark->isVisible(), shown);
        if (shown)
            QCOMPARE(CountOf(mark)->text(), text);
    }

    void sitsOnItsRow()
    {
        CPictureListBox list(true);
        list.resize(432, 453);
        for (const char* name : {"Bj\u00f8rn", "Carl", "Dina"})
            list.AddItem(0, name, QString(), QString(), QString());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        CNewMailMark* mark = CNewMailMark::OnRow(list, 1, "newMail:Carl");
        QVERIFY(mark != nullptr);
        QCOMPARE(CNewMailMark::OnRow(list, 1, "newMail:Carl"), mark);
        QCOMPARE(list.findChildren<CNewMailMark*>().size(), 1);
        mark->SetCount(2);
        QVERIFY(mark->isVisible());

        // A row sorted in above it: the mark goes down with Carl's row.
        list.AddItem(0, "Anna", QString(), QString(), QString());
        QCOMPARE(list.GetItemData(2)->m_strText, QString("Carl"));
        const QRect carl = list.visualItemRect(list.item(2));
        QTRY_VERIFY(carl.contains(InViewport(list, CountOf(mark))));
        QVERIFY(InViewport(list, CountOf(mark)).left() > carl.center().x());

        // Painted: the red circle round the count, the envelope's card beside it.
        QCoreApplication::processEvents();
        const QImage shot = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect count = InViewport(list, CountOf(mark));
        const QColor badge = shot.pixelColor(count.left() + 6, count.center().y());
        QVERIFY2(badge.red() > 180 && badge.green() < 90 && badge.blue() < 90, qPrintable(badge.name()));
        // The card's dark blue edge, across the middle of the row's right half.
        bool edge = false;
        for (int x = carl.center().x(); x < carl.right() && !edge; ++x)
        {
            const QColor pixel = shot.pixelColor(x, carl.center().y());
            edge = std::abs(pixel.red() - 33) < 20 && std::abs(pixel.green() - 81) < 20 &&
                   std::abs(pixel.blue() - 140) < 20;
        }
        QVERIFY2(edge, "no envelope card on the row");

        // A click on the count picks Carl's row.
        QTest::mouseClick(list.windowHandle(), Qt::LeftButton, {},
                          CountOf(mark)->mapTo(&list, CountOf(mark)->rect().center()));
        QCOMPARE(list.GetCurSel(), 2);
    }
};

QTEST_MAIN(NewMailMarkTest)
#include "NewMailMarkTest.moc"
