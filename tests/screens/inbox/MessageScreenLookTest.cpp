// The message screen as the reader sees it: both persons with their names on
// the screen's blue, and a photo drawn in its own shape, not stretched to fit.

#include "model/Stores.h"
#include "platform/gui/Fonts.h"
#include "screens/inbox/MessageScreen.h"

#include "common/Baseline.h"
#include "common/NoScreenHost.h"
#include <QTemporaryDir>

#include <QtTest>

namespace
{

const QColor kBlue(73, 121, 180);
const QColor kRed(220, 40, 40);

// A bitmap of one colour, of the given size.
QString MakePicture(const QString& folder, const QString& name, QSize size, const QColor& colour)
{
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(colour);
    const QString path = folder + "/" + name;
    return picture.save(path, "BMP") ? path : QString();
}

} // namespace

class MessageScreenLookTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_strOldFolder;

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_strOldFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path()); // the stores write their files here
        platform::InstallKidsFont(QStringLiteral(VIMLO_DATA "/Fonts"));
    }

    void cleanupTestCase() { QDir::setCurrent(m_strOldFolder); }

    void pictureKeepsItsShape_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        const QRect place(100, 50, 166, 140); // drawn in (98, 48) 170 x 144
        QTest::newRow("square photo") << QSize(100, 100) << QRect(111, 48, 144, 144);
        QTest::newRow("wide photo") << QSize(340, 100) << QRect(98, 95, 170, 50);
        QTest::newRow("tall photo") << QSize(50, 100) << QRect(147, 48, 72, 144);
        QTest::newRow("same shape as the place") << QSize(85, 72) << QRect(98, 48, 170, 144);
        QTest::newRow("no picture") << QSize() << QRect(98, 48, 170, 144);
    }

    void pictureKeepsItsShape()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        QCOMPARE(CMessageScreen::PictureRect(QRect(100, 50, 166, 140), picture), drawn);
    }

    void looksAsStored()
    {
        CStores stores;
        stores.session.SetFolder(m_dir.path().toStdString() + "/");
        const QString square = MakePicture(m_dir.path(), "anna.bmp", {100, 100}, kRed);
        const QString wide = MakePicture(m_dir.path(), "bjorn.bmp", {200, 100}, QColor(40, 160, 60));
        QVERIFY(!square.isEmpty() && !wide.isEmpty());
        const struct
        {
            const char* name;
            const char* address;
            QString picture;
        } people[] = {{"Anna", "anna@vimlo.test", square}, {"Bj\xf8rn", "bjorn@vimlo.test", wide}};
        for (const auto& person : people)
        {
            CUser* user = stores.users.Add(std::make_unique<CUser>());
            user->SetName(person.name);
            user->SetEmail(person.address);
            user->SetPath(person.picture.toStdString());
            user->SetLocal(true, 0);
        }
        auto email = std::make_unique<CEmail>();
        email->SetFrom("anna@vimlo.test");
        email->SetTo("bjorn@vimlo.test");
        email->SetBody("Hei");
        CEmail* shown = stores.mailbox.Add(std::move(email));
        stores.session.SetCurrentUser(stores.users.GetAt(1));
        stores.session.SetCurrentEmail(shown);

        NoScreenHost host;
        CMessageScreen screen(stores, host, nullptr);
        screen.OnActivate(true);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QImage shot = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Anna's square photo: square, in the middle of her place, blue beside it.
        const QRect sender = screen.GetSenderRect();
        QCOMPARE(shot.pixelColor(sender.center()), kRed);
        QCOMPARE(shot.pixelColor(sender.left() + 2, sender.center().y()), kBlue);
        // Bjørn's wide one: blue above and below it.
        const QRect recipient = screen.GetRecipientRect();
        QCOMPARE(shot.pixelColor(recipient.center()), QColor(40, 160, 60));
        QCOMPARE(shot.pixelColor(recipient.center().x(), recipient.top() + 2), kBlue);

        // The names lie on the blue: nothing lighter than it below the pictures.
        for (const QRect& place : {sender, recipient})
        {
            for (int y = place.bottom() + 35; y < place.bottom() + 75; ++y)
                for (int x = place.left() - 4; x < place.right(); ++x)
                    QVERIFY2(shot.pixelColor(x, y).lightness() <= kBlue.lightness(),
                             qPrintable(QString("(%1, %2)").arg(x).arg(y)));
        }

        const QString problem =
            CompareWithBaseline(shot, QStringLiteral(VIMLO_TEST_DATA "/baseline/message-screen.png"),
                                QCoreApplication::applicationDirPath());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_MAIN(MessageScreenLookTest)
#include "MessageScreenLookTest.moc"
