// An own symbol travels: Anna's family made Pusur on their machine; her
// letter "jeg se pusur" carries Pusur's picture named by its word. On
// Bjørn's machine, which has no Pusur, the message screen shows the picture
// the letter brought in its place, an adult keeps it as an own symbol there
// with the word it came with, and from the next start Pusur is one of
// Bjørn's own symbols. A letter of the line alone reads as before.

#include "UserTestKit.h"
#include "common/NoScreenHost.h"
#include "common/RecordingSpeech.h"
#include "mail/PictureMail.h"
#include "model/MimeText.h"
#include "model/OwnSymbols.h"
#include "platform/gui/SymbolPhoto.h"
#include "screens/compose/SymbolLoader.h"
#include "screens/inbox/MessageScreen.h"
#include "screens/send/LetterJob.h"
#include "users/OwnSymbolEditDlg.h"
#include "users/OwnSymbolsDlg.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace
{

const QColor kPusurColour(250, 140, 20);

// Loads the shipped symbols, the own ones before them, and their words, as a start does.
void StartProgram(CStores& stores, CSymbolImages& images)
{
    stores.symbols.SetFileName(stores.session.GetFolder() + "symbols.vimlo");
    QVERIFY(LoadSymbolPictures(VIMLO_DATA "/Symbols", stores.symbols, images,
                               COwnSymbols(stores.session.GetFolder()).Folder()));
    COwnSymbols own(stores.session.GetFolder());
    own.Load();
    AddOwnWords(own, stores.languages);
}

CUser* AddPerson(CInstallation& machine, const std::string& name, bool local)
{
    CUser* person = machine.AddUser(name, local);
    person->SetEmail(name + "@vimlo.test");
    machine.stores.users.Save();
    return person;
}

// The message screen's rows: "symbol name" for a symbol of this machine,
// "letter" for a picture the letter brought, with the colour in its middle.
QStringList Rows(const CMessageScreen& screen, const CSymbolLibrary& library)
{
    QStringList rows;
    const QListWidget* list = screen.findChild<QListWidget*>("symbols");
    for (int i = 0; i < list->count(); ++i)
    {
        const CSymbol* symbol = library.FindById(list->item(i)->data(Qt::UserRole).toUInt());
        const QImage picture = list->item(i)->icon().pixmap(100, 100).toImage();
        const bool pusur = picture.pixelColor(50, 50) == kPusurColour;
        const QString text = list->item(i)->text();
        rows << (symbol != nullptr ? QString::fromStdString(symbol->GetName()) : QString("letter")) +
                    (pusur ? " (Pusur)" : "") + (text.isEmpty() ? QString() : " \"" + text + "\"");
    }
    return rows;
}

} // namespace

class OwnSymbolTravelTest : public QObject
{
    Q_OBJECT

    RecordingSpeech* m_speech = nullptr;

    // Bjørn's letter from Anna, as his fetch stores it.
    static CEmail* Receive(CStores& stores, const PictureMail& mail)
    {
        auto email = std::make_unique<CEmail>();
        email->SetFrom("Anna@vimlo.test");
        email->SetTo("Bjorn@vimlo.test");
        email->SetMimeHeaders(MimeHeaderLines(mail.headers));
        email->SetBody(mail.body + "\r\n");
        return stores.mailbox.Add(std::move(email));
    }

    static QStringList Show(CStores& stores, CEmail* email, CUser* reader)
    {
        NoScreenHost host;
        stores.session.SetCurrentUser(reader);
        stores.session.SetCurrentEmail(email);
        CMessageScreen screen(stores, host, nullptr);
        screen.OnActivate(true);
        return Rows(screen, stores.symbols);
    }

  private slots:
    void initTestCase() { m_speech = InstallRecordingSpeech(); }
    void cleanupTestCase() { platform::SetSpeechEngine(nullptr); }

    void pictureTravelsAndIsKept()
    {
        // Anna's machine, with Pusur.
        CInstallation anna;
        anna.UseLanguagesFrom(VIMLO_DATA "/Languages");
        CUser* annaUser = AddPerson(anna, "Anna", true);
        CUser* bjornThere = AddPerson(anna, "Bjorn", false);
        {
            COwnSymbols own(anna.Folder().toStdString());
            own.Put({}, COwnSymbol{"natur_own1", 5, {{"Norsk", "pusur"}}});
            QImage photo(100, 100, QImage::Format_RGB32);
            photo.fill(kPusurColour);
            QDir(anna.Folder()).mkpath("OwnSymbols");
            QVERIFY(platform::SaveSymbolPicture(platform::MakeSymbolPicture(photo, photo.rect()),
                                                QString::fromStdString(own.PictureFile("natur_own1"))));
            own.Save();
        }
        CSymbolImages annasImages;
        StartProgram(anna.stores, annasImages);
        const std::string line = "VIMLO: jeg se pusur ";
        const SendJob job =
            MakeLetterJob(anna.stores, annaUser, bjornThere, "Anna@vimlo.test", "Bjorn@vimlo.test", line);
        QCOMPARE(job.m_arrPictures.size(), std::size_t(3));
        QCOMPARE(job.m_arrPictures[2].word, std::string("pusur"));
        const PictureMail mail =
            BuildPictureMail(line, job.m_arrPictures, "Anna", "Anna@vimlo.test", "1.abc", "Svar med Vimlo");
        QVERIFY(mail.body.find("filename=\"pusur.png\"") != std::string::npos);
        anna.CheckOnDiskAgainst(nullptr);

        // Bjørn's machine, without Pusur.
        CInstallation bjorn;
        bjorn.UseLanguagesFrom(VIMLO_DATA "/Languages");
        CUser* bjornUser = AddPerson(bjorn, "Bjorn", true);
        AddPerson(bjorn, "Anna", false);
        bjorn.CheckOnDiskAgainst(nullptr);
        {
            CSymbolImages images;
            StartProgram(bjorn.stores, images);
            CEmail* letter = Receive(bjorn.stores, mail);
            QCOMPARE(Show(bjorn.stores, letter, bjornUser),
                     (QStringList{"hum_i", "misc_look", "letter (Pusur)"}));
            // The whole letter is read aloud, Pusur's word too.
            QVERIFY2(m_speech->said.last().endsWith("jeg se pusur"), qPrintable(m_speech->said.last()));
            // The same line alone, without pictures, reads as it always did.
            auto plain = std::make_unique<CEmail>();
            plain->SetTo("Bjorn@vimlo.test");
            plain->SetBody(line + "\r\n");
            CEmail* alone = bjorn.stores.mailbox.Add(std::move(plain));
            QCOMPARE(Show(bjorn.stores, alone, bjornUser), (QStringList{"hum_i", "misc_look"}));

            // An adult keeps it, with the word it came with.
            users::COwnSymbolsDlg dialog(nullptr, bjorn.stores);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QListWidget* letters = dialog.findChild<QListWidget*>("letterSymbols");
            QCOMPARE(::Rows(letters), QStringList{"pusur (Norsk)"});
            ClickRow(letters, "pusur (Norsk)");
            Click(dialog.findChild<QPushButton*>("keepSymbol"));
            auto* editor = dialog.findChild<users::COwnSymbolEditDlg*>();
            QVERIFY(editor != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(editor));
            QCOMPARE(editor->findChild<QLineEdit*>("word:Norsk")->text(), QString("pusur"));
            QCOMPARE(editor->findChild<QLabel*>("preview")->pixmap().toImage().pixelColor(50, 50),
                     kPusurColour);
            Click(editor->findChild<QPushButton*>("ok"));
            QTRY_VERIFY(dialog.findChild<users::COwnSymbolEditDlg*>() == nullptr);
            QCOMPARE(::Rows(letters), QStringList());
            QCOMPARE(::Rows(dialog.findChild<QListWidget*>("ownSymbols")), QStringList{"pusur (Ting)"});
        }

        // The next start: Pusur is Bjørn's own, and the letter shows it as such.
        std::unique_ptr<CStores> next = bjorn.Reload();
        next->session.SetFileName(bjorn.FilePath("next-configuration.vimlo").toStdString());
        next->mailbox.SetFileName(bjorn.FilePath("next-emails.vimlo").toStdString());
        CSymbolImages images;
        StartProgram(*next, images);
        CUser* reader = next->users.FindById(bjornUser->GetId());
        CEmail* letter = Receive(*next, mail);
        QCOMPARE(Show(*next, letter, reader), (QStringList{"hum_i", "misc_look", "misc_own1 (Pusur)"}));
        QCOMPARE(images.pictures.GetImage({3, 0}).toImage().pixelColor(50, 50), kPusurColour);
    }

    // Removed, an own symbol shows in stored letters as the unknown picture
    // with its word, from the next start on; the letters stay.
    void removedSymbolInStoredMail()
    {
        CInstallation bjorn;
        bjorn.UseLanguagesFrom(VIMLO_DATA "/Languages");
        bjorn.CheckOnDiskAgainst(nullptr);
        CUser* reader = AddPerson(bjorn, "Bjorn", true);
        {
            COwnSymbols own(bjorn.Folder().toStdString());
            own.Put({}, COwnSymbol{"natur_own1", 5, {{"Norsk", "pusur"}}});
            QImage photo(100, 100, QImage::Format_RGB32);
            photo.fill(kPusurColour);
            QDir(bjorn.Folder()).mkpath("OwnSymbols");
            QVERIFY(platform::SaveSymbolPicture(platform::MakeSymbolPicture(photo, photo.rect()),
                                                QString::fromStdString(own.PictureFile("natur_own1"))));
            own.Save();
        }
        // The unknown picture, where the program looks for it.
        const QString oldFolder = QDir::currentPath();
        QVERIFY(QFile::copy(VIMLO_DATA "/unknown.bmp", bjorn.FilePath("unknown.bmp")));
        QDir::setCurrent(bjorn.Folder());
        const auto showLetter = [&](CStores& stores, CUser* who)
        {
            auto email = std::make_unique<CEmail>();
            email->SetTo("Bjorn@vimlo.test");
            email->SetBody("VIMLO: jeg pusur \r\n");
            return Show(stores, stores.mailbox.Add(std::move(email)), who);
        };
        {
            CSymbolImages images;
            StartProgram(bjorn.stores, images);
            QCOMPARE(showLetter(bjorn.stores, reader), (QStringList{"hum_i", "natur_own1 (Pusur)"}));
            users::COwnSymbolsDlg dialog(nullptr, bjorn.stores);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            ClickRow(dialog.findChild<QListWidget*>("ownSymbols"), "pusur (Natur og dyr)");
            bjorn.prompts.AnswerNextQuestion(true);
            Click(dialog.findChild<QPushButton*>("removeSymbol"));
            QCOMPARE(::Rows(dialog.findChild<QListWidget*>("ownSymbols")), QStringList());
        }
        std::unique_ptr<CStores> next = bjorn.Reload();
        next->session.SetFileName(bjorn.FilePath("next-configuration.vimlo").toStdString());
        next->mailbox.SetFileName(bjorn.FilePath("next-emails.vimlo").toStdString());
        CSymbolImages images;
        StartProgram(*next, images);
        QVERIFY(next->symbols.FindByName("natur_own1") == nullptr);
        const QStringList rows = showLetter(*next, next->users.FindById(reader->GetId()));
        QDir::setCurrent(oldFolder);
        QCOMPARE(rows, (QStringList{"hum_i", "letter \"pusur\""}));
    }
};

QTEST_MAIN(OwnSymbolTravelTest)
#include "OwnSymbolTravelTest.moc"
