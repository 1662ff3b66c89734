// The family's own symbols, made as an adult makes them: a phone photo
// chosen (turned the right way by its EXIF orientation), the square dragged
// and moved with the keys, the words checked as they are typed, and the
// symbol saved where the program's own loader and language tables read it;
// then changed and removed.

#include "users/OwnSymbolsDlg.h"
#include "UserTestKit.h"
#include "model/OwnSymbols.h"
#include "screens/compose/SymbolLoader.h"
#include "users/OwnSymbolEditDlg.h"
#include "users/SymbolCrop.h"
#include "users/UserSetupDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

// The EXIF segment that says "turn a quarter to the right to show" (orientation 6).
QByteArray ExifQuarterTurn()
{
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                              // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12); // orientation, SHORT, 1, 6
    tiff += QByteArray(4, '\0');                                  // no next directory
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(app1.size()) + 2;
    return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + app1;
}

// A phone photo 200 x 100 as stored, red on the left and blue on the right,
// that shows 100 x 200 (red on top, blue below) once turned as its EXIF says.
QString MakePhonePhoto(const QString& path)
{
    QImage stored(200, 100, QImage::Format_RGB32);
    stored.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            stored.setPixelColor(x, y, Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPG", 95);
    jpeg.insert(2, ExifQuarterTurn());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(jpeg);
    return path;
}

bool IsRed(QColor c)
{
    return c.red() > 200 && c.blue() < 60;
}
bool IsBlue(QColor c)
{
    return c.blue() > 200 && c.red() < 60;
}

// The preview's top and bottom, as "red", "blue" or "other".
QString PreviewHalves(const QWidget* dialog)
{
    const QLabel* preview = dialog->findChild<QLabel*>("preview");
    const QImage shown = preview->pixmap().toImage();
    if (shown.size() != QSize(100, 100))
        return "no preview";
    const auto name = [](QColor c) { return IsRed(c) ? "red" : IsBlue(c) ? "blue" : "other"; };
    return QString("%1/%2").arg(name(shown.pixelColor(50, 10)), name(shown.pixelColor(50, 90)));
}

users::COwnSymbolEditDlg* OpenEditor(QWidget* parent, const char* button)
{
    Click(parent->findChild<QPushButton*>(button));
    auto* editor = parent->findChild<users::COwnSymbolEditDlg*>();
    return editor != nullptr && QTest::qWaitForWindowExposed(editor) ? editor : nullptr;
}

QString ErrorBeside(const QWidget* editor, const QString& language)
{
    const QLabel* error = editor->findChild<QLabel*>("wordError:" + language);
    return error != nullptr ? error->text() : QString("no field");
}

} // namespace

class OwnSymbolsDlgTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CInstallation> m_install;

    // Ola reads Norsk, his grandmother English: the family's two languages.
    void MakeFamily()
    {
        m_install = std::make_unique<CInstallation>();
        m_install->UseLanguagesFrom(VIMLO_DATA "/Languages");
        m_install->AddUser("Ola", true);
        CUser* mormor = m_install->AddUser("Mormor", false);
        mormor->SetLanguage("English");
        m_install->stores.users.Save();
    }

    QString OwnFolder() const { return m_install->FilePath("OwnSymbols"); }

  private slots:
    void init() { MakeFamily(); }
    void cleanup() { m_install.reset(); }

    void wordsAreCheckedAsTyped_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << ""
                               << "Skriv ordet for symbolet.";
        QTest::newRow("a space") << "to ord"
                                 << "Bare ett ord, uten mellomrom.";
        QTest::newRow("a shipped word") << "katt"
                                        << "«katt» er allerede ordet for et annet symbol.";
        QTest::newRow("a shipped word in capitals") << "KATT"
                                                    << "«KATT» er allerede ordet for et annet symbol.";
        QTest::newRow("the word of no word") << "error"
                                             << "«error» er allerede ordet for et annet symbol.";
        QTest::newRow("a letter the files cannot hold") << "pus\u0107"
                                                        << "Ordet har tegn som programmet ikke kan lagre.";
        QTest::newRow("good, with æøå") << "pusør"
                                        << "";
    }

    void wordsAreCheckedAsTyped()
    {
        QFETCH(QString, word);
        QFETCH(QString, error);
        COwnSymbols own(m_install->Folder().toStdString());
        users::COwnSymbolEditDlg editor(nullptr, m_install->stores, own, std::string());
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The family's languages, each with its own field.
        QVERIFY(editor.findChild<QLineEdit*>("word:Norsk") != nullptr);
        QVERIFY(editor.findChild<QLineEdit*>("word:English") != nullptr);
        QVERIFY(editor.findChild<QLineEdit*>("word:Svenska") == nullptr);
        TypeInto(editor.findChild<QLineEdit*>("word:Norsk"), "x");
        TypeInto(editor.findChild<QLineEdit*>("word:Norsk"), word);
        QCOMPARE(ErrorBeside(&editor, "Norsk"), error);
        // The same word is free in the other language unless it has it too.
        QCOMPARE(ErrorBeside(&editor, "English"), QString("Skriv ordet for symbolet."));
        // Without a picture OK cannot be pressed, whatever the words.
        QVERIFY(!editor.findChild<QPushButton*>("ok")->isEnabled());
    }

    // Pusur from a phone photo: turned the right way up, the square moved by
    // the keys and by dragging, seen as the children will see it, saved in
    // the data folder, read back by the loader and by the language tables.
    void makeChangeAndRemove()
    {
        const QString photo = MakePhonePhoto(m_install->FilePath("IMG_0042.jpg"));
        users::CUserSetupDlg setup(nullptr, m_install->stores, m_install->access);
        setup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setup));
        Click(setup.findChild<QPushButton*>("ownSymbols"));
        auto* dialog = setup.findChild<users::COwnSymbolsDlg*>();
        QVERIFY(dialog != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(Rows(dialog->findChild<QListWidget*>("ownSymbols")), QStringList());

        users::COwnSymbolEditDlg* editor = OpenEditor(dialog, "newSymbol");
        QVERIFY(editor != nullptr);
        m_install->prompts.ChooseNextFile(photo);
        Click(editor->findChild<QPushButton*>("choosePicture"));
        QCOMPARE(m_install->prompts.fileDialogs, 1);
        auto* crop = editor->findChild<users::CSymbolCrop*>("crop");
        // Shown 100 x 200: the largest square is in the middle, half red, half blue.
        QCOMPARE(crop->Square(), QRect(0, 50, 100, 100));
        QCOMPARE(PreviewHalves(editor), QString("red/blue"));
        // Up with the keys until the square is all red.
        crop->setFocus();
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(crop, Qt::Key_Up);
        QCOMPARE(crop->Square(), QRect(0, 0, 100, 100));
        QCOMPARE(PreviewHalves(editor), QString("red/red"));
        // Dragged down, in the crop's own pixels (the photo is drawn 1.6 times its size).
        QTest::mousePress(crop, Qt::LeftButton, {}, QPoint(160, 100));
        QTest::mouseMove(crop, QPoint(160, 180));
        QTest::mouseRelease(crop, Qt::LeftButton, {}, QPoint(160, 180));
        QCOMPARE(crop->Square(), QRect(0, 50, 100, 100));
        QTest::mousePress(crop, Qt::LeftButton, {}, QPoint(160, 100));
        QTest::mouseMove(crop, QPoint(160, 300));
        QTest::mouseRelease(crop, Qt::LeftButton, {}, QPoint(160, 300));
        QCOMPARE(crop->Square(), QRect(0, 100, 100, 100));
        QCOMPARE(PreviewHalves(editor), QString("blue/blue"));
        // Back to the top half, and a little smaller.
        QTest::keyClick(crop, Qt::Key_Up);
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(crop, Qt::Key_Up);
        QTest::keyClick(crop, Qt::Key_Minus);
        QCOMPARE(crop->Square(), QRect(5, 5, 90, 90));
        QCOMPARE(PreviewHalves(editor), QString("red/red"));

        auto* category = editor->findChild<QComboBox*>("category");
        QCOMPARE(category->currentText(), QString("Ting"));
        category->setFocus();
        QTest::keyClick(category, Qt::Key_Down);
        QTest::keyClick(category, Qt::Key_Down);
        QCOMPARE(category->currentText(), QString("Natur og dyr"));
        TypeInto(editor->findChild<QLineEdit*>("word:Norsk"), "Pusur");
        QVERIFY(!editor->findChild<QPushButton*>("ok")->isEnabled());
        TypeInto(editor->findChild<QLineEdit*>("word:English"), "pussycat");
        QCOMPARE(ErrorBeside(editor, "Norsk"), QString());
        QCOMPARE(ErrorBeside(editor, "English"), QString());
        Click(editor->findChild<QPushButton*>("ok"));
        QTRY_VERIFY(dialog->findChild<users::COwnSymbolEditDlg*>() == nullptr);
        QCOMPARE(Rows(dialog->findChild<QListWidget*>("ownSymbols")),
                 QStringList{"pussycat / pusur (Natur og dyr)"});

        // The loader reads it first in its category, the picture as the preview showed it.
        const auto loadLibrary = [this](CStores& stores, CSymbolImages& images)
        {
            return LoadSymbolPictures(VIMLO_DATA "/Symbols", stores.symbols, images,
                                      COwnSymbols(stores.session.GetFolder()).Folder());
        };
        {
            std::unique_ptr<CStores> next = m_install->Reload();
            // The next run's ids are its own business: they go to files of their own.
            next->session.SetFileName(m_install->FilePath("next-configuration.vimlo").toStdString());
            next->symbols.SetFileName(m_install->FilePath("symbols.vimlo").toStdString());
            CSymbolImages images;
            QVERIFY(loadLibrary(*next, images));
            const CSymbol* pusur = next->symbols.FindByName("natur_own1");
            QVERIFY(pusur != nullptr);
            QCOMPARE(pusur->GetCategory(), 5);
            QCOMPARE(pusur->GetImage(), 0);
            const QImage shown = images.pictures.GetImage({5, 0}).toImage();
            QVERIFY(IsRed(shown.pixelColor(10, 10)) && IsRed(shown.pixelColor(90, 90)));
            QCOMPARE(qAlpha(shown.pixel(50, 50)), 255);
            COwnSymbols own(next->session.GetFolder());
            own.Load();
            AddOwnWords(own, next->languages);
            QCOMPARE(next->languages.WordToSymbol(next->languages.FindLanguage("Norsk"), "pusur"),
                     std::string("natur_own1"));
            QCOMPARE(next->languages.WordToSymbol(next->languages.FindLanguage("English"), "Pussycat"),
                     std::string("natur_own1"));
        }
        // The shipped files are never changed.
        QVERIFY(!QFile::exists(VIMLO_DATA "/Symbols/natur_own1.bmp"));

        // Changed: to "Mennesker", with another word; its picture follows it.
        ClickRow(dialog->findChild<QListWidget*>("ownSymbols"), "pussycat / pusur (Natur og dyr)");
        editor = OpenEditor(dialog, "changeSymbol");
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->findChild<QLineEdit*>("word:Norsk")->text(), QString("pusur"));
        QCOMPARE(PreviewHalves(editor), QString("red/red"));
        QVERIFY(editor->findChild<QPushButton*>("ok")->isEnabled());
        editor->findChild<QComboBox*>("category")->setFocus();
        QTest::keyClick(editor->findChild<QComboBox*>("category"), Qt::Key_Home);
        TypeInto(editor->findChild<QLineEdit*>("word:Norsk"), "pus");
        Click(editor->findChild<QPushButton*>("ok"));
        QTRY_VERIFY(dialog->findChild<users::COwnSymbolEditDlg*>() == nullptr);
        QCOMPARE(Rows(dialog->findChild<QListWidget*>("ownSymbols")),
                 QStringList{"pussycat / pus (Mennesker)"});
        QVERIFY(QFile::exists(OwnFolder() + "/hum_own1.bmp"));
        QVERIFY(!QFile::exists(OwnFolder() + "/natur_own1.bmp"));
        {
            COwnSymbols own(m_install->Folder().toStdString());
            own.Load();
            QCOMPARE(own.GetAll().size(), std::size_t(1));
            QCOMPARE(own.GetAll()[0].words.at("Norsk"), std::string("pus"));
            QCOMPARE(own.GetAll()[0].words.at("English"), std::string("pussycat"));
        }

        // A second symbol may not take its word.
        editor = OpenEditor(dialog, "newSymbol");
        TypeInto(editor->findChild<QLineEdit*>("word:English"), "PussyCat");
        QCOMPARE(ErrorBeside(editor, "English"),
                 QString("«PussyCat» er allerede ordet for et annet symbol."));
        Click(editor->findChild<QPushButton*>("cancel"));
        QTRY_VERIFY(dialog->findChild<users::COwnSymbolEditDlg*>() == nullptr);

        // Removed, after a question: its picture and its words are gone.
        ClickRow(dialog->findChild<QListWidget*>("ownSymbols"), "pussycat / pus (Mennesker)");
        m_install->prompts.AnswerNextQuestion(true);
        Click(dialog->findChild<QPushButton*>("removeSymbol"));
        QCOMPARE(m_install->prompts.asked.size(), 1);
        QVERIFY(m_install->prompts.asked[0].contains("pussycat / pus (Mennesker)"));
        QCOMPARE(Rows(dialog->findChild<QListWidget*>("ownSymbols")), QStringList());
        QVERIFY(!QFile::exists(OwnFolder() + "/hum_own1.bmp"));
        COwnSymbols own(m_install->Folder().toStdString());
        own.Load();
        QVERIFY(own.GetAll().empty());
    }
};

QTEST_MAIN(OwnSymbolsDlgTest)
#include "OwnSymbolsDlgTest.moc"
