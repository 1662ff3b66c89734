// The message screen as the reader sees it: both persons with their names on
// the screen's blue, and a photo drawn in its own shape, not stretched to fit.

#include "model/Stores.h"
#include "platform/gui/Fonts.h"
#include "platform/settings/WordsUnderPictures.h"
#include "screens/inbox/MessageScreen.h"
#include "widgets/WordFont.h"

#include "common/Baseline.h"
#include "common/NoScreenHost.h"
#include <QListWidget>
#include <QScrollBar>
#include <QStringEncoder>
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

    // A full canvas's twelve symbols: for a reader who has the words on, each
    // with its word in the reader's language under it, all of them in view
    // without scrolling; for the others, pictures alone as before.
    void wordsUnderThePictures_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void wordsUnderThePictures()
    {
        QFETCH(bool, on);
        QTemporaryDir folder;
        CStores stores;
        stores.session.SetFolder(folder.path().toStdString() + "/");
        QDir(folder.path()).mkpath("Languages");
        const QStringList words = {
            "eple", "bl\u00E5b\u00E6r", "hus", "sol", "m\u00E5ne", "katt", "hund", "bil", "tog", "fly",
            "ball", "elefantunge"};
        QByteArray language = "Norsk\n";
        std::vector<std::unique_ptr<CSymbol>> symbols;
        QByteArray line = "VIMLO: ";
        QStringEncoder cp1252("windows-1252");
        for (qsizetype i = 0; i < words.size(); ++i)
        {
            const QString name = QStringLiteral("misc_%1").arg(i);
            const QString path =
                MakePicture(folder.path(), name + ".bmp", {100, 100}, QColor::fromHsv(int(i) * 30, 200, 200));
            QVERIFY(!path.isEmpty());
            auto symbol = std::make_unique<CSymbol>();
            symbol->SetName(name.toStdString());
            symbol->SetPath(path.toStdString());
            symbol->SetImage(static_cast<int>(i));
            symbols.push_back(std::move(symbol));
            const QByteArray word = cp1252(words[i]);
            language += name.toLatin1() + " " + word + "\n";
            line += word + " ";
        }
        stores.symbols.AddAll(std::move(symbols));
        QFile file(folder.filePath("Languages/norsk.language"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(language);
        file.close();
        stores.languages.FindLanguages(folder.filePath("Languages").toStdString());
        stores.languages.LoadWords();

        CUser* reader = stores.users.Add(std::make_unique<CUser>());
        reader->SetName("Bj\xf8rn");
        reader->SetEmail("bjorn@vimlo.test");
        reader->SetLanguage("Norsk");
        reader->SetLocal(true, 0);
        // Another child's choice is not his.
        platform::SaveWordsUnderPictures(platform::WordsUnderPicturesPath(stores.session.GetFolder()),
                                         reader->GetId() + 1, true);
        platform::SaveWordsUnderPictures(platform::WordsUnderPicturesPath(stores.session.GetFolder()),
                                         reader->GetId(), on);
        auto email = std::make_unique<CEmail>();
        email->SetFrom("anna@vimlo.test");
        email->SetTo("bjorn@vimlo.test");
        email->SetBody(line.toStdString());
        CEmail* shown = stores.mailbox.Add(std::move(email));
        stores.session.SetCurrentUser(reader);
        stores.session.SetCurrentEmail(shown);

        NoScreenHost host;
        CMessageScreen screen(stores, host, nullptr);
        screen.OnActivate(true);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QListWidget* list = screen.findChild<QListWidget*>("symbols");
        QVERIFY(list != nullptr);
        QCOMPARE(list->count(), 12);
        QStringList shownWords;
        for (int i = 0; i < list->count(); ++i)
        {
            shownWords << list->item(i)->text();
            // Every picture and its word inside the list's view: nothing to scroll to.
            QVERIFY2(list->viewport()->rect().contains(list->visualItemRect(list->item(i))),
                     qPrintable(QString::number(i)));
        }
        QCOMPARE(shownWords, on ? words : QStringList(12, QString()));
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
        QVERIFY(list->rect().bottom() + list->y() < screen.height());
        // The words in the Kids face, as large as the row leaves room for.
        if (on)
        {
            QCOMPARE(QFontInfo(list->font()).family(), QFontInfo(QFont(QStringLiteral("Kids"))).family());
            QVERIFY(WordInk(list->font()).height() >= 16);
        }
    }
};

QTEST_MAIN(MessageScreenLookTest)
#include "MessageScreenLookTest.moc"
