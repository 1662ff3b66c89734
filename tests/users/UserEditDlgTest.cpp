// The user editor: the profile's fields, the controls of local use, friends,
// pictures and the password, and what is on disk after OK or Cancel.

#include "users/UserEditDlg.h"
#include "UserTestKit.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/Text.h"
#include "platform/settings/ParentCopyAddresses.h"
#include "platform/settings/WordsUnderPictures.h"
#include "users/PicturePreview.h"
#include "users/ServerDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using users::CUserEditDlg;

namespace
{

// The eleven controls that belong to local use, by object name or label text.
QList<QWidget*> LocalControls(QDialog& dialog)
{
    QList<QWidget*> controls;
    for (const char* name :
         {"allUsers", "friends", "addFriend", "removeFriend", "login", "password", "advanced"})
        controls << dialog.findChild<QWidget*>(name);
    for (QLabel* label : dialog.findChildren<QLabel*>())
    {
        if (QStringList{"Alle brukere", "Venner", "Login", "Passord"}.contains(label->text()))
            controls << label;
    }
    return controls;
}

} // namespace

class UserEditDlgTest : public QObject
{
    Q_OBJECT

    template <typename T = QWidget> static T* Find(QDialog& dialog, const char* name)
    {
        return dialog.findChild<T*>(name);
    }
    static QPushButton* Button(QDialog& dialog, const char* name) { return Find<QPushButton>(dialog, name); }

  private slots:
    void localUseControlsFollowTheCheckBox_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("receives elsewhere") << false;
        QTest::newRow("uses this machine") << true;
    }

    void localUseControlsFollowTheCheckBox()
    {
        QFETCH(bool, local);
        CInstallation install;
        CUser* user = install.AddUser("Ola", local);
        CUserEditDlg dialog(nullptr, install.stores, user);
        dialog.show();
        const QList<QWidget*> controls = LocalControls(dialog);
        QCOMPARE(controls.size(), 11);
        for (QWidget* control : controls)
            QCOMPARE(control->isEnabled(), local);

        auto* box = Find<QCheckBox>(dialog, "local");
        QCOMPARE(box->isChecked(), local);
        for (int click = 1; click <= 2; ++click)
        {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            const bool enabled = (click % 2 == 1) != local;
            for (QWidget* control : controls)
                QCOMPARE(control->isEnabled(), enabled);
        }
    }

    // The words under the pictures, per child: off until the adult ticks the
    // box, kept beside the user list at OK (and not at Cancel), read back when
    // the editor opens again; the user list itself stays byte for byte as it was.
    void wordsUnderThePicturesAreKeptBesideTheUserList()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        CUser* kari = install.AddUser("Kari", true);
        CUser* per = install.AddUser("Per", false);
        const std::string setting = platform::WordsUnderPicturesPath(install.Folder().toStdString());
        const QByteArray users = install.UserListBytes();
        const QByteArray configuration = install.ConfigurationBytes();
        const auto tick = [](QCheckBox* box)
        { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); };
        {
            CUserEditDlg dialog(nullptr, install.stores, ola);
            dialog.show();
            auto* box = Find<QCheckBox>(dialog, "wordsUnderPictures");
            QVERIFY(box != nullptr);
            QCOMPARE(box->text(), QString::fromUtf8("Vis ordet under hvert bilde"));
            QVERIFY(box->isEnabled());
            QVERIFY(!box->isChecked());
            tick(box);
            QVERIFY(box->isChecked());
            Click(Button(dialog, "cancel"));
        }
        QVERIFY(!QFile::exists(QString::fromStdString(setting)));
        for (CUser* child : {ola, kari})
        {
            CUserEditDlg dialog(nullptr, install.stores, child);
            dialog.show();
            tick(Find<QCheckBox>(dialog, "wordsUnderPictures"));
            Click(Button(dialog, "ok"));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(platform::LoadWordsUnderPictures(setting),
                 (std::set<std::uint32_t>{ola->GetId(), kari->GetId()}));
        QCOMPARE(install.UserListBytes(), users);
        QCOMPARE(install.ConfigurationBytes(), configuration);
        {
            CUserEditDlg dialog(nullptr, install.stores, ola);
            dialog.show();
            auto* box = Find<QCheckBox>(dialog, "wordsUnderPictures");
            QVERIFY(box->isChecked());
            tick(box);
            Click(Button(dialog, "ok"));
        }
        QCOMPARE(platform::LoadWordsUnderPictures(setting), (std::set<std::uint32_t>{kari->GetId()}));
        QCOMPARE(install.UserListBytes(), users);
        {
            // Someone who only receives elsewhere sees no pictures here.
            CUserEditDlg dialog(nullptr, install.stores, per);
            dialog.show();
            auto* box = Find<QCheckBox>(dialog, "wordsUnderPictures");
            QVERIFY(!box->isEnabled());
            tick(Find<QCheckBox>(dialog, "local"));
            QVERIFY(box->isEnabled());
        }
    }

    void wordsUnderThePicturesForANewProfile()
    {
        CInstallation install;
        CUserEditDlg dialog(nullptr, install.stores, nullptr);
        dialog.show();
        QTest::mouseClick(Find(dialog, "local"), Qt::LeftButton, {}, QPoint(6, 6));
        auto* box = Find<QCheckBox>(dialog, "wordsUnderPictures");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        TypeInto(Find(dialog, "name"), "Nils");
        TypeInto(Find(dialog, "email"), "nils@skole.test");
        Click(Button(dialog, "ok"));
        QVERIFY(dialog.GetProfile() != nullptr);
        QVERIFY(platform::HasWordsUnderPictures(
            platform::WordsUnderPicturesPath(install.Folder().toStdString()), dialog.GetProfile()->GetId()));
    }

    // The parent's copies, per child: off (empty) until the adult types an
    // address, which is checked as it is typed; kept beside the user list
    // at OK (not at Cancel) and read back when the editor opens again; the
    // user list itself stays byte for byte as it was. The dialog says what
    // goes to that address.
    void parentCopyIsKeptBesideTheUserList()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        CUser* kari = install.AddUser("Kari", true);
        CUser* per = install.AddUser("Per", false);
        const std::string setting = platform::ParentCopiesPath(install.Folder().toStdString());
        const QByteArray users = install.UserListBytes();
        {
            CUserEditDlg dialog(nullptr, install.stores, ola);
            dialog.show();
            auto* edit = Find<QLineEdit>(dialog, "parentCopy");
            auto* check = Find<QLabel>(dialog, "parentCopyCheck");
            QVERIFY(edit != nullptr && check != nullptr);
            QVERIFY(edit->isEnabled());
            QCOMPARE(edit->text(), QString());
            QCOMPARE(
                Find<QLabel>(dialog, "parentCopyHelp")->text(),
                QString::fromUtf8("Adressen får kopi av alt barnet sender og får, også e-post som venter "
                                  "på en voksen. Tom: ingen kopi."));
            // As typed: wrong until it is a whole address.
            TypeInto(edit, "mor");
            QCOMPARE(check->text(), QString("Ugyldig adresse"));
            TypeInto(edit, "mor@skole.test");
            QCOMPARE(check->text(), QString());
            TypeInto(edit, "ola@SKOLE.test");
            QCOMPARE(check->text(), QString("Barnets egen adresse"));
            TypeInto(edit, "mor@skole.test");
            Click(Button(dialog, "cancel"));
        }
        QVERIFY(!QFile::exists(QString::fromStdString(setting)));
        const std::pair<CUser*, QString> typed[] = {{ola, "mor@skole.test"}, {kari, " far@skole.test "}};
        for (const auto& [child, address] : typed)
        {
            CUserEditDlg dialog(nullptr, install.stores, child);
            dialog.show();
            TypeInto(Find(dialog, "parentCopy"), address);
            Click(Button(dialog, "ok"));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(platform::LoadParentCopies(setting),
                 (std::map<std::uint32_t, std::string>{{ola->GetId(), "mor@skole.test"},
                                                       {kari->GetId(), "far@skole.test"}}));
        QCOMPARE(install.UserListBytes(), users);
        {
            CUserEditDlg dialog(nullptr, install.stores, ola);
            dialog.show();
            auto* edit = Find<QLineEdit>(dialog, "parentCopy");
            QCOMPARE(edit->text(), QString("mor@skole.test"));
            TypeInto(edit, ""); // off again
            Click(Button(dialog, "ok"));
        }
        QCOMPARE(platform::LoadParentCopies(setting),
                 (std::map<std::uint32_t, std::string>{{kari->GetId(), "far@skole.test"}}));
        QCOMPARE(install.UserListBytes(), users);
        {
            // Someone who only receives elsewhere sends and gets nothing here.
            CUserEditDlg dialog(nullptr, install.stores, per);
            dialog.show();
            QVERIFY(!Find(dialog, "parentCopy")->isEnabled());
            QTest::mouseClick(Find(dialog, "local"), Qt::LeftButton, {}, QPoint(6, 6));
            QVERIFY(Find(dialog, "parentCopy")->isEnabled());
        }
    }

    void friendsMoveBetweenTheListsAndOkStoresTheirOrder()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        const std::uint32_t kari = install.AddUser("Kari", false)->GetId();
        const std::uint32_t per = install.AddUser("Per", true)->GetId();
        const std::uint32_t lise = install.AddUser("Lise", false)->GetId();
        ola->AddFriend(lise, {});
        install.stores.users.Save();

        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        auto* all = Find<QListWidget>(dialog, "allUsers");
        auto* friends = Find<QListWidget>(dialog, "friends");
        // Neither the profile itself nor a friend is offered.
        QCOMPARE(Rows(all), QStringList({"Kari", "Per"}));
        QCOMPARE(Rows(friends), QStringList({"Lise"}));

        ClickRow(all, "Per");
        install.prompts.AnswerNextQuestion(false); // not both ways
        Click(Button(dialog, "addFriend"));
        ClickRow(all, "Kari");
        install.prompts.AnswerNextQuestion(false); // not both ways
        Click(Button(dialog, "addFriend"));
        QCOMPARE(Rows(all), QStringList());
        QCOMPARE(Rows(friends), QStringList({"Lise", "Per", "Kari"}));
        // Nothing moved is stored before OK.
        QCOMPARE(install.DumpUser("Ola").value("friends").toArray().size(), 1);

        Click(Button(dialog, "ok"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QJsonArray stored = install.DumpUser("Ola").value("friends").toArray();
        QCOMPARE(stored.size(), 3);
        const std::uint32_t expected[] = {lise, per, kari};
        for (int i = 0; i < 3; ++i)
        {
            QCOMPARE(stored.at(i).toObject().value("id").toInteger(), qint64(expected[i]));
            QCOMPARE(stored.at(i).toObject().value("name").toString(), QString());
        }
    }

    void removingAFriendActsAtOnceEvenWhenCancelled()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        const std::uint32_t kari = install.AddUser("Kari", true)->GetId();
        const std::uint32_t per = install.AddUser("Per", true)->GetId();
        install.AddUser("Lise", true);
        ola->AddFriend(kari, {});
        ola->AddFriend(per, {});
        install.stores.users.Save();

        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        auto* all = Find<QListWidget>(dialog, "allUsers");
        auto* friends = Find<QListWidget>(dialog, "friends");
        TypeInto(Find(dialog, "name"), "Ola Nordmann");
        ClickRow(all, "Lise");
        install.prompts.AnswerNextQuestion(false); // not both ways
        Click(Button(dialog, "addFriend"));
        ClickRow(friends, "Kari");
        Click(Button(dialog, "removeFriend"));

        // Kari is gone from the profile and the file; Lise, added but not yet
        // stored, stays among the friends; the typed name stays.
        QCOMPARE(Rows(friends), QStringList({"Per", "Lise"}));
        QCOMPARE(Rows(all), QStringList({"Kari"}));
        QCOMPARE(Find<QLineEdit>(dialog, "name")->text(), QString("Ola Nordmann"));
        QCOMPARE(Find<QComboBox>(dialog, "language")->count(), 3);
        QVERIFY(!ola->IsFriend(kari));
        QCOMPARE(install.DumpUser("Ola").value("friends").toArray().size(), 1);

        Click(Button(dialog, "cancel"));
        const QJsonObject stored = install.DumpUser("Ola");
        QCOMPARE(stored.value("friends").toArray().size(), 1);
        QCOMPARE(stored.value("friends").toArray().at(0).toObject().value("id").toInteger(), qint64(per));
        QCOMPARE(stored.value("name").toString(), QString("Ola"));
    }

    void fieldsAreStoredAtOk()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", false);
        ola->SetLanguage("Svenska");
        install.stores.users.Save();

        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        auto* language = Find<QComboBox>(dialog, "language");
        QCOMPARE(language->currentIndex(), 2);
        TypeInto(Find(dialog, "name"), QString::fromUtf8("Åse Bø"));
        TypeInto(Find(dialog, "email"), "aase@skole.test");
        QTest::mouseClick(Find(dialog, "local"), Qt::LeftButton, {}, QPoint(6, 6));
        TypeInto(Find(dialog, "login"), "aase");
        TypeInto(Find(dialog, "password"), "hemmelig-42");
        Click(Button(dialog, "ok"));

        const QJsonObject stored = install.DumpUser(QString::fromUtf8("Åse Bø"));
        QCOMPARE(stored.value("email").toString(), QString("aase@skole.test"));
        QCOMPARE(stored.value("language").toString(), QString("Svenska"));
        QCOMPARE(stored.value("local").toBool(), true);
        QCOMPARE(stored.value("login").toString(), QString("aase"));
        QCOMPARE(stored.value("password").toString(), QString("protected"));
        // The name in the file is Windows-1252, the password only sealed.
        QVERIFY(install.UserListBytes().contains("\xC5se B\xF8"));
        QVERIFY(!install.UserListBytes().contains("hemmelig-42"));
        QCOMPARE(install.Reload()->users.GetAt(0)->GetPassword(), std::string("hemmelig-42"));
    }

    // A profile in any shipped language opens with its language chosen, and
    // another is chosen with the keys.
    void everyShippedLanguageCanBeChosen()
    {
        CInstallation install;
        install.UseLanguagesFrom(VIMLO_DATA "/Languages");
        CUser* ola = install.AddUser("Ola", true);
        ola->SetLanguage("Nynorsk");
        install.stores.users.Save();
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        auto* language = Find<QComboBox>(dialog, "language");
        QCOMPARE(language->count(), 7);
        QCOMPARE(language->currentText(), QString("Nynorsk"));
        language->setFocus();
        QTest::keyClick(language, Qt::Key_Down);
        QCOMPARE(language->currentText(), QString("Suomi"));
        Click(Button(dialog, "ok"));
        QCOMPARE(install.DumpUser("Ola").value("language").toString(), QString("Suomi"));
    }

    void aLanguageThatIsNotLoadedIsKept()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        ola->SetLanguage("Deutsch");
        install.stores.users.Save();
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        QCOMPARE(Find<QComboBox>(dialog, "language")->currentIndex(), -1);
        Click(Button(dialog, "ok"));
        QCOMPARE(install.DumpUser("Ola").value("language").toString(), QString("Deutsch"));
    }

    void badInputKeepsTheDialogOpenAndStoresNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "name"
                                    << ""
                                    << "navn";
        QTest::newRow("name of spaces") << "name"
                                        << "   "
                                        << "navn";
        QTest::newRow("address without @") << "email"
                                           << "ola.skole.test"
                                           << "@";
        QTest::newRow("empty address") << "email"
                                       << ""
                                       << "@";
        QTest::newRow("line break in the name") << "name"
                                                << "Ola\nNordmann"
                                                << "linjeskift";
        QTest::newRow("line break in the login") << "login"
                                                 << "ola\n"
                                                 << "linjeskift";
        QTest::newRow("line break in the password") << "password"
                                                    << "a\rb"
                                                    << "linjeskift";
        QTest::newRow("a letter the files cannot hold") << "name" << QString::fromUtf8("Łukasz") << "lagre";
        QTest::newRow("parent's address without a domain") << "parentCopy"
                                                           << "mor"
                                                           << "hel e-postadresse";
        QTest::newRow("parent's address with a space") << "parentCopy"
                                                       << "mor far@skole.test"
                                                       << "hel e-postadresse";
        QTest::newRow("the child's own address for the parent") << "parentCopy"
                                                                << "NY@skole.test"
                                                                << "barnets egen adresse";
    }

    void badInputKeepsTheDialogOpenAndStoresNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        const QByteArray users = install.UserListBytes();
        const QByteArray configuration = install.ConfigurationBytes();

        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        TypeInto(Find(dialog, "email"), "ny@skole.test");
        Find<QLineEdit>(dialog, field.toLatin1())->setText(text); // typed or pasted
        Click(Button(dialog, "ok"));

        QVERIFY(dialog.isVisible());
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(install.prompts.told.first().contains(message, Qt::CaseInsensitive),
                 qPrintable(install.prompts.told.first()));
        QCOMPARE(install.UserListBytes(), users);
        QCOMPARE(install.ConfigurationBytes(), configuration);
        QCOMPARE(ola->GetEmail(), std::string("Ola@skole.test"));
    }

    void aPasswordSealedForAnotherAccountIsKeptUntilReplaced_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("left empty") << "";
        QTest::newRow("new password") << "nytt-passord";
    }

    void aPasswordSealedForAnotherAccountIsKeptUntilReplaced()
    {
        QFETCH(QString, typed);
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        ola->SetPassword("gammelt");
        install.stores.users.Save();
        const QByteArray sealedBefore = install.UserListBytes();
        const QByteArray homeKey = qgetenv("XDG_CONFIG_HOME");

        // Another operating-system account opens the same program folder.
        QTemporaryDir other;
        qputenv("XDG_CONFIG_HOME", other.path().toLocal8Bit());
        auto stores = install.Reload();
        CUser* loaded = stores->users.GetAt(0);
        QVERIFY(loaded->IsPasswordUnreadable());
        {
            CUserEditDlg dialog(nullptr, *stores, loaded);
            dialog.show();
            QCOMPARE(Find<QLineEdit>(dialog, "password")->text(), QString());
            QCOMPARE(Find<QLineEdit>(dialog, "password")->echoMode(), QLineEdit::Password);
            if (!typed.isEmpty())
                TypeInto(Find(dialog, "password"), typed);
            Click(Button(dialog, "ok"));
        }
        QCOMPARE(install.DumpUser("Ola").value("password").toString(), QString("protected"));
        QCOMPARE(install.DifferenceOnDisk(*stores), QString());
        install.CheckOnDiskAgainst(nullptr); // the other account's stores were the ones edited
        if (typed.isEmpty())
        {
            QCOMPARE(install.UserListBytes(), sealedBefore);
            qputenv("XDG_CONFIG_HOME", homeKey);
            QCOMPARE(install.Reload()->users.GetAt(0)->GetPassword(), std::string("gammelt"));
        }
        else
        {
            QCOMPARE(install.Reload()->users.GetAt(0)->GetPassword(), typed.toStdString());
            qputenv("XDG_CONFIG_HOME", homeKey);
        }
    }

    void aNewProfileIsAddedAtOk()
    {
        CInstallation install;
        install.AddUser("Kari", true);
        CUserEditDlg dialog(nullptr, install.stores, nullptr);
        dialog.show();
        QCOMPARE(Find<QComboBox>(dialog, "language")->currentIndex(), 0);
        QVERIFY(!Find(dialog, "advanced")->isEnabled());
        QTest::mouseClick(Find(dialog, "local"), Qt::LeftButton, {}, QPoint(6, 6));
        QVERIFY(Find(dialog, "login")->isEnabled());
        // The servers belong to a profile, which does not exist before OK.
        QVERIFY(!Find(dialog, "advanced")->isEnabled());
        auto* all = Find<QListWidget>(dialog, "allUsers");
        auto* friends = Find<QListWidget>(dialog, "friends");
        ClickRow(all, "Kari");
        install.prompts.AnswerNextQuestion(false); // not both ways
        Click(Button(dialog, "addFriend"));
        ClickRow(friends, "Kari");
        Click(Button(dialog, "removeFriend"));
        QCOMPARE(Rows(all), QStringList({"Kari"}));
        ClickRow(all, "Kari");
        install.prompts.AnswerNextQuestion(false); // not both ways
        Click(Button(dialog, "addFriend"));
        TypeInto(Find(dialog, "name"), "Nils");
        TypeInto(Find(dialog, "email"), "nils@skole.test");
        Click(Button(dialog, "ok"));

        QVERIFY(dialog.GetProfile() != nullptr);
        const QJsonArray stored = install.DumpUsers();
        QCOMPARE(stored.size(), 2);
        const QJsonObject nils = stored.at(1).toObject();
        QCOMPARE(nils.value("name").toString(), QString("Nils"));
        QCOMPARE(nils.value("language").toString(), QString("English"));
        QCOMPARE(nils.value("id").toInteger(), qint64(dialog.GetProfile()->GetId()));
        QCOMPARE(nils.value("friends").toArray().size(), 1);
        QCOMPARE(install.DumpConfiguration().value("nextId").toInteger(), nils.value("id").toInteger());
    }

    void advancedOpensTheServersOfTheProfile()
    {
        CInstallation install;
        install.SetDefaults("def-smtp", "def-pop");
        CUser* ola = install.AddUser("Ola", true);
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        Click(Button(dialog, "advanced"));
        auto* servers = dialog.findChild<users::CServerDlg*>();
        QVERIFY(servers != nullptr);
        QTRY_VERIFY(servers->isVisible());
        TypeInto(servers->findChild<QLineEdit*>("smtpServer"), "smtp.ola.test");
        Click(servers->findChild<QPushButton*>("ok"));
        // Saved at once, and kept when the editor is cancelled.
        Click(Button(dialog, "cancel"));
        QCOMPARE(install.DumpUser("Ola").value("smtpServer").toString(), QString("smtp.ola.test"));
        QCOMPARE(install.DumpUser("Ola").value("pop3Server").toString(), QString("def-pop"));
    }

    void aBitmapIsUsedWhereItIs_data()
    {
        QTest::addColumn<bool>("inProgramFolder");
        QTest::newRow("in the program folder: stored relative to it") << true;
        QTest::newRow("elsewhere: stored whole") << false;
    }

    void aBitmapIsUsedWhereItIs()
    {
        QFETCH(bool, inProgramFolder);
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        install.AddUser("Kari", true);
        QTemporaryDir elsewhere;
        const QString bitmap = MakeBitmap(
            inProgramFolder ? install.FilePath("ola.bmp") : elsewhere.filePath("ola.bmp"), Qt::green);
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        TypeInto(Find(dialog, "email"), "ola@hjemme.test");
        install.prompts.ChooseNextFile(bitmap);
        Click(Button(dialog, "findPicture"));

        QCOMPARE(Find<QLineEdit>(dialog, "picturePath")->text(), bitmap);
        QCOMPARE(Find<QLineEdit>(dialog, "email")->text(), QString("ola@hjemme.test"));
        auto* preview = dialog.findChild<users::CPicturePreview*>();
        QCOMPARE(preview->grab().toImage().pixelColor(preview->width() / 2, preview->height() / 2),
                 QColor(Qt::green));
        Click(Button(dialog, "ok"));
        QCOMPARE(install.DumpUser("Ola").value("path").toString(),
                 inProgramFolder ? QString("ola.bmp") : bitmap);
        QCOMPARE(install.DumpUser("Ola").value("email").toString(), QString("ola@hjemme.test"));
    }

    void aPhotoBecomesAPictureTheProgramDraws_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ok");
        QTest::newRow("PNG, kept at OK") << "photo.png" << true;
        QTest::newRow("JPEG, kept at OK") << "photo.jpg" << true;
        QTest::newRow("PNG, removed at Cancel") << "photo.png" << false;
    }

    void aPhotoBecomesAPictureTheProgramDraws()
    {
        QFETCH(QString, file);
        QFETCH(bool, ok);
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        const QString photo = MakePhoto(install.FilePath(file), 400, 300);
        const QString pictures = install.FilePath("Pictures");
        QString made;
        {
            CUserEditDlg dialog(nullptr, install.stores, ola);
            dialog.show();
            install.prompts.ChooseNextFile(photo);
            Click(Button(dialog, "findPicture"));
            made = Find<QLineEdit>(dialog, "picturePath")->text();
            QCOMPARE(QFileInfo(made).absolutePath(), pictures);
            QVERIFY(made.endsWith(".bmp"));

            // A square of the list's size, 24-bit, as our own loader reads it:
            // the middle of the photo, red on the left and blue on the right.
            QImage picture;
            std::int32_t height = 0, width = 0;
            QVERIFY(platform::LoadBitmapFile(made, picture, nullptr, height, width));
            QCOMPARE(width, 100);
            QCOMPARE(qAbs(height), 100);
            QFile bytes(made);
            QVERIFY(bytes.open(QIODevice::ReadOnly));
            QCOMPARE(int(bytes.readAll().at(28)), 24);
            const QColor left = picture.pixelColor(10, 50), right = picture.pixelColor(90, 50);
            QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
            QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
            // The preview shows the picture made: red on its left.
            const QImage shown = dialog.findChild<users::CPicturePreview*>()->grab().toImage();
            QVERIFY(shown.pixelColor(shown.width() / 4, shown.height() / 2).red() > 200);
            Click(Button(dialog, ok ? "ok" : "cancel"));
        }
        if (ok)
        {
            QCOMPARE(install.DumpUser("Ola").value("path").toString(),
                     "Pictures/" + QFileInfo(made).fileName());
            QVERIFY(QFile::exists(made));
        }
        else
        {
            QCOMPARE(install.DumpUser("Ola").value("path").toString(), QString());
            QCOMPARE(QDir(pictures).entryList(QDir::Files), QStringList());
        }
    }

    void aBitmapWhosePathTheStoreCannotHoldIsCopied_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("line break in the name") << "ola\nbilde.bmp";
        QTest::newRow("letter outside Windows-1252") << QString::fromUtf8("\u0141ukasz.bmp");
    }

    void aBitmapWhosePathTheStoreCannotHoldIsCopied()
    {
        QFETCH(QString, file);
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        const QString bitmap = MakeBitmap(install.FilePath(file), Qt::green);
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        install.prompts.ChooseNextFile(bitmap);
        Click(Button(dialog, "findPicture"));
        const QString path = Find<QLineEdit>(dialog, "picturePath")->text();
        QCOMPARE(QFileInfo(path).absolutePath(), install.FilePath("Pictures"));
        Click(Button(dialog, "ok"));
        QCOMPARE(install.DumpUser("Ola").value("path").toString(), "Pictures/" + QFileInfo(path).fileName());
        QCOMPARE(install.prompts.told, QStringList());
    }

    void aReplacedPictureOfTheProgramsOwnIsRemoved()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        QDir(install.Folder()).mkpath("Pictures");
        const QString old = MakeBitmap(install.FilePath("Pictures/ola.bmp"), Qt::yellow);
        ola->SetPath("Pictures/ola.bmp");
        install.stores.users.Save();
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        QCOMPARE(Find<QLineEdit>(dialog, "picturePath")->text(), old);
        install.prompts.ChooseNextFile(MakePhoto(install.FilePath("ny.png"), 50, 50));
        Click(Button(dialog, "findPicture"));
        const QString made = Find<QLineEdit>(dialog, "picturePath")->text();
        Click(Button(dialog, "ok"));
        QCOMPARE(install.DumpUser("Ola").value("path").toString(), "Pictures/" + QFileInfo(made).fileName());
        QVERIFY(QFile::exists(made));
        QVERIFY(!QFile::exists(old));
    }

    // A user list from before pictures were stored relative, in a program
    // folder that has since moved: the editor finds the copy here, and OK
    // stores it relative.
    void aCopyFromWhereTheProgramFolderWasIsFoundHere()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        QDir(install.Folder()).mkpath("Pictures");
        const QString copy = MakeBitmap(install.FilePath("Pictures/ola.bmp"), Qt::green);
        QTemporaryDir old;
        ola->SetPath(platform::ToCp1252(old.filePath("program/Pictures/ola.bmp")));
        install.stores.users.Save();
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        QCOMPARE(Find<QLineEdit>(dialog, "picturePath")->text(), copy);
        // The copy found is what the preview shows.
        auto* preview = dialog.findChild<users::CPicturePreview*>();
        QCOMPARE(preview->grab().toImage().pixelColor(preview->width() / 2, preview->height() / 2),
                 QColor(Qt::green));
        Click(Button(dialog, "ok"));
        QCOMPARE(install.DumpUser("Ola").value("path").toString(), QString("Pictures/ola.bmp"));
    }

    void aFileThatIsNoPictureIsRefused()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        QFile text(install.FilePath("notes.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        install.prompts.ChooseNextFile(text.fileName());
        Click(Button(dialog, "findPicture"));
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY(install.prompts.told.first().contains("notes.png"));
        QCOMPARE(Find<QLineEdit>(dialog, "picturePath")->text(), QString());
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(UserEditDlgTest)
#include "UserEditDlgTest.moc"
