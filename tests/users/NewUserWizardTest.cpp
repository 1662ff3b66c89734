// The new-user wizard, page by page as an adult goes through it: the user is
// added and saved only at Finish, and Cancel leaves no trace.

#include "users/NewUserWizard.h"
#include "UserTestKit.h"
#include "users/ServerDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using users::CNewUserWizard;

namespace
{

struct WizardRun
{
    explicit WizardRun(CInstallation& install) : wizard(nullptr, install.stores, std::make_unique<CUser>())
    {
        wizard.show();
    }

    template <typename T = QWidget> T* Find(const char* page, const char* name)
    {
        QWidget* onPage = wizard.findChild<QWidget*>(page);
        return onPage != nullptr ? onPage->findChild<T*>(name) : nullptr;
    }
    QAbstractButton* Button(QWizard::WizardButton which) { return wizard.button(which); }
    void Next() { Click(Button(QWizard::NextButton)); }
    void Back() { Click(Button(QWizard::BackButton)); }
    void Finish() { Click(Button(QWizard::FinishButton)); }

    void FillNamePage(const QString& name, const QString& email)
    {
        TypeInto(Find("namePage", "name"), name);
        TypeInto(Find("namePage", "email"), email);
    }

    CNewUserWizard wizard;
};

} // namespace

class NewUserWizardTest : public QObject
{
    Q_OBJECT

  private slots:
    void aPersonWhoOnlyReceivesFinishesOnThePageOfLocalUse()
    {
        CInstallation install;
        install.AddUser("Kari", true);
        WizardRun run(install);
        QCOMPARE(run.wizard.windowTitle(), QString("Lage ny bruker"));
        QCOMPARE(run.wizard.currentId(), int(CNewUserWizard::NamePage));
        QVERIFY(!run.Button(QWizard::BackButton)->isVisible());
        QVERIFY(!run.Button(QWizard::NextButton)->isEnabled());
        run.FillNamePage("Bestemor", "bestemor@hjemme.test");
        auto* language = run.Find<QComboBox>("namePage", "language");
        QCOMPARE(language->count(), 3);
        // The choice starts at the program's own language, not the first in the list.
        QCOMPARE(language->currentText(), QString("Norsk"));
        QVERIFY(run.Button(QWizard::NextButton)->isEnabled());
        run.Next();
        QCOMPARE(run.wizard.currentId(), int(CNewUserWizard::PicturePage));
        run.Next();
        QCOMPARE(run.wizard.currentId(), int(CNewUserWizard::LocalPage));
        auto* local = run.Find<QCheckBox>("localPage", "local");
        QVERIFY(local->isChecked());
        QVERIFY(run.Button(QWizard::NextButton)->isVisible());
        QVERIFY(!run.Button(QWizard::FinishButton)->isVisible());

        QTest::mouseClick(local, Qt::LeftButton, {}, QPoint(local->width() / 2, local->height() / 2));
        QVERIFY(!local->isChecked());
        QVERIFY(!run.Button(QWizard::NextButton)->isVisible());
        QTRY_VERIFY(run.Button(QWizard::FinishButton)->isVisible());
        QVERIFY(install.DumpUsers().size() == 1); // nothing stored before Finish
        run.Finish();

        QVERIFY(!run.wizard.isVisible());
        QCOMPARE(run.wizard.result(), int(QDialog::Accepted));
        const QJsonObject stored = install.DumpUser("Bestemor");
        QCOMPARE(stored.value("email").toString(), QString("bestemor@hjemme.test"));
        QCOMPARE(stored.value("language").toString(), QString("Norsk"));
        QCOMPARE(stored.value("local").toBool(), false);
        QCOMPARE(stored.value("friends").toArray().size(), 0);
        QCOMPARE(stored.value("login").toString(), QString());
        QCOMPARE(stored.value("password").toString(), QString("empty"));
        QCOMPARE(stored.value("smtpServer").toString(), QString());
        QCOMPARE(stored.value("id").toInteger(), install.DumpConfiguration().value("nextId").toInteger());
        QCOMPARE(install.prompts.unexpected, 0);
    }

    void aChildPassesAllFivePages()
    {
        CInstallation install;
        install.SetDefaults("def-smtp", "def-pop");
        const std::uint32_t kari = install.AddUser("Kari", true)->GetId();
        const std::uint32_t mamma = install.AddUser("Mamma", false)->GetId();
        install.AddUser("Per", true);
        const QString photo = MakePhoto(install.FilePath("ola.jpg"), 300, 400);
        WizardRun run(install);
        run.FillNamePage("Ola", "ola@skole.test");
        run.Next();
        install.prompts.ChooseNextFile(photo);
        Click(run.Find<QPushButton>("picturePage", "findPicture"));
        const QString picture = run.Find<QLineEdit>("picturePage", "picturePath")->text();
        QCOMPARE(QFileInfo(picture).absolutePath(), install.FilePath("Pictures"));
        run.Next();
        run.Next();
        QCOMPARE(run.wizard.currentId(), int(CNewUserWizard::FriendsPage));
        auto* all = run.Find<QListWidget>("friendsPage", "allUsers");
        auto* friends = run.Find<QListWidget>("friendsPage", "friends");
        QCOMPARE(Rows(all), QStringList({"Kari", "Mamma", "Per"}));
        QCOMPARE(Rows(friends), QStringList());
        ClickRow(all, "Mamma");
        install.prompts.AnswerNextQuestion(false); // not both ways
        Click(run.Find<QPushButton>("friendsPage", "addFriend"));
        ClickRow(all, "Kari");
        install.prompts.AnswerNextQuestion(false); // not both ways
        Click(run.Find<QPushButton>("friendsPage", "addFriend"));
        QCOMPARE(Rows(friends), QStringList({"Mamma", "Kari"}));
        run.Next();
        QCOMPARE(run.wizard.currentId(), int(CNewUserWizard::ServerPage));
        QVERIFY(run.Button(QWizard::FinishButton)->isVisible());
        QVERIFY(!run.Button(QWizard::NextButton)->isVisible());
        TypeInto(run.Find("serverPage", "login"), "ola");
        auto* password = run.Find<QLineEdit>("serverPage", "password");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        TypeInto(password, "hemmelig");
        // Cancelling the advanced dialog gives the user the defaults.
        Click(run.Find<QPushButton>("serverPage", "advanced"));
        auto* servers = run.wizard.findChild<users::CServerDlg*>();
        QVERIFY(servers != nullptr);
        Click(servers->findChild<QPushButton*>("cancel"));
        run.Finish();

        const QJsonObject stored = install.DumpUser("Ola");
        QCOMPARE(stored.value("local").toBool(), true);
        // The copy lies in the program folder: stored relative to it.
        QCOMPARE(stored.value("path").toString(), "Pictures/" + QFileInfo(picture).fileName());
        QCOMPARE(stored.value("login").toString(), QString("ola"));
        QCOMPARE(stored.value("password").toString(), QString("protected"));
        QCOMPARE(stored.value("smtpServer").toString(), QString("def-smtp"));
        QCOMPARE(stored.value("pop3Server").toString(), QString("def-pop"));
        const QJsonArray storedFriends = stored.value("friends").toArray();
        QCOMPARE(storedFriends.size(), 2);
        QCOMPARE(storedFriends.at(0).toObject().value("id").toInteger(), qint64(mamma));
        QCOMPARE(storedFriends.at(1).toObject().value("id").toInteger(), qint64(kari));
        QVERIFY(!install.UserListBytes().contains("hemmelig"));
        QVERIFY(QFile::exists(picture));
        QCOMPARE(install.Reload()->users.GetAt(3)->GetPassword(), std::string("hemmelig"));
    }

    void backAndNextKeepEveryListFilledOnce()
    {
        CInstallation install;
        install.AddUser("Kari", true);
        install.AddUser("Per", true);
        WizardRun run(install);
        run.FillNamePage("Ola", "ola@skole.test");
        auto* language = run.Find<QComboBox>("namePage", "language");
        language->setFocus();
        QTest::keyClick(language, Qt::Key_Down); // from Norsk
        run.Next();
        run.Back();
        QCOMPARE(run.wizard.currentId(), int(CNewUserWizard::NamePage));
        QCOMPARE(language->count(), 3);
        QCOMPARE(language->currentText(), QString("Svenska")); // the choice is kept
        QCOMPARE(run.Find<QLineEdit>("namePage", "name")->text(), QString("Ola"));
        run.Next();
        run.Next();
        run.Next();
        auto* all = run.Find<QListWidget>("friendsPage", "allUsers");
        auto* friends = run.Find<QListWidget>("friendsPage", "friends");
        ClickRow(all, "Per");
        install.prompts.AnswerNextQuestion(false); // not both ways
        Click(run.Find<QPushButton>("friendsPage", "addFriend"));
        run.Next();
        run.Back();
        QCOMPARE(Rows(all), QStringList({"Kari"}));
        QCOMPARE(Rows(friends), QStringList({"Per"}));
        run.Back();
        run.Next();
        QCOMPARE(Rows(all), QStringList({"Kari"}));
        QCOMPARE(Rows(friends), QStringList({"Per"}));
        // Friends chosen and then left with Back are there on return.
        ClickRow(all, "Kari");
        install.prompts.AnswerNextQuestion(false); // not both ways
        Click(run.Find<QPushButton>("friendsPage", "addFriend"));
        run.Back();
        run.Next();
        QCOMPARE(Rows(all), QStringList());
        QCOMPARE(Rows(friends), QStringList({"Per", "Kari"}));
        ClickRow(friends, "Kari");
        Click(run.Find<QPushButton>("friendsPage", "removeFriend"));
        ClickRow(friends, "Per");
        Click(run.Find<QPushButton>("friendsPage", "removeFriend"));
        QCOMPARE(Rows(all), QStringList({"Kari", "Per"}));
        QCOMPARE(Rows(friends), QStringList());
        run.Next();
        install.prompts.AnswerNextQuestion(true); // no servers anywhere yet: add her all the same
        run.Finish();
        QCOMPARE(install.DumpUser("Ola").value("language").toString(), QString("Svenska"));
        QCOMPARE(install.DumpUser("Ola").value("friends").toArray().size(), 0);
    }

    // A child who could neither send nor fetch is told about before Finish:
    // No stays on the page with nothing stored, Yes adds her. With default
    // servers, or servers of her own, nothing is asked.
    void aChildWithoutServersIsToldAboutBeforeFinish()
    {
        CInstallation install;
        WizardRun run(install);
        run.FillNamePage("Ola", "ola@skole.test");
        for (int i = 0; i < 6 && run.wizard.currentId() != users::CNewUserWizard::ServerPage; ++i)
            run.Next();
        install.prompts.AnswerNextQuestion(false);
        run.Finish();
        QCOMPARE(install.prompts.asked.size(), 1);
        QVERIFY(install.prompts.asked[0].contains("Ingen e-postserver er satt opp for barnet"));
        QCOMPARE(run.wizard.currentId(), int(users::CNewUserWizard::ServerPage));
        QCOMPARE(install.DumpUsers().size(), 0);
        install.prompts.AnswerNextQuestion(true);
        run.Finish();
        QCOMPARE(install.DumpUsers().size(), 1);

        CInstallation withDefaults;
        withDefaults.SetDefaults("smtp.skole.test", "pop.skole.test");
        WizardRun second(withDefaults);
        second.FillNamePage("Per", "per@skole.test");
        for (int i = 0; i < 6 && second.wizard.currentId() != users::CNewUserWizard::ServerPage; ++i)
            second.Next();
        second.Finish();
        QCOMPARE(withDefaults.prompts.asked.size(), 0);
        QCOMPARE(withDefaults.DumpUsers().size(), 1);
    }

    void unTickingAndGoingBackStillFinishesOnLastPageWhenTickedAgain()
    {
        CInstallation install;
        WizardRun run(install);
        run.FillNamePage("Ola", "ola@skole.test");
        run.Next();
        run.Next();
        auto* local = run.Find<QCheckBox>("localPage", "local");
        QTest::mouseClick(local, Qt::LeftButton, {}, QPoint(6, local->height() / 2));
        run.Back();
        run.Next();
        // The box keeps its state and the buttons follow it.
        QVERIFY(!local->isChecked());
        QVERIFY(run.Button(QWizard::FinishButton)->isVisible());
        QTest::mouseClick(local, Qt::LeftButton, {}, QPoint(6, local->height() / 2));
        QVERIFY(run.Button(QWizard::NextButton)->isVisible());
        run.Next();
        run.Next();
        install.prompts.AnswerNextQuestion(true); // no servers anywhere yet: add him all the same
        run.Finish();
        QCOMPARE(install.DumpUser("Ola").value("local").toBool(), true);
        QCOMPARE(install.DumpUsers().size(), 1);
    }

    void cancelLeavesNoTrace_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("on the first page") << int(CNewUserWizard::NamePage);
        QTest::newRow("after choosing a photo") << int(CNewUserWizard::LocalPage);
        QTest::newRow("after removing a friend and setting servers") << int(CNewUserWizard::ServerPage);
    }

    void cancelLeavesNoTrace()
    {
        QFETCH(int, page);
        CInstallation install;
        install.SetDefaults("def-smtp", "def-pop");
        install.AddUser("Kari", true);
        const QByteArray users = install.UserListBytes();
        const QByteArray configuration = install.ConfigurationBytes();
        const QString photo = MakePhoto(install.FilePath("ola.png"), 64, 64);
        {
            WizardRun run(install);
            run.FillNamePage("Ola", "ola@skole.test");
            if (page > CNewUserWizard::NamePage)
            {
                run.Next();
                install.prompts.ChooseNextFile(photo);
                Click(run.Find<QPushButton>("picturePage", "findPicture"));
                QCOMPARE(QDir(install.FilePath("Pictures")).entryList(QDir::Files).size(), 1);
                run.Next();
            }
            if (page == CNewUserWizard::ServerPage)
            {
                run.Next();
                auto* all = run.Find<QListWidget>("friendsPage", "allUsers");
                auto* friends = run.Find<QListWidget>("friendsPage", "friends");
                ClickRow(all, "Kari");
                install.prompts.AnswerNextQuestion(false); // not both ways
                Click(run.Find<QPushButton>("friendsPage", "addFriend"));
                ClickRow(friends, "Kari");
                Click(run.Find<QPushButton>("friendsPage", "removeFriend"));
                run.Next();
                Click(run.Find<QPushButton>("serverPage", "advanced"));
                auto* servers = run.wizard.findChild<users::CServerDlg*>();
                TypeInto(servers->findChild<QLineEdit*>("smtpServer"), "smtp.ola.test");
                Click(servers->findChild<QPushButton*>("ok"));
            }
            QCOMPARE(run.wizard.currentId(), page);
            Click(run.Button(QWizard::CancelButton));
            QVERIFY(!run.wizard.isVisible());
            QCOMPARE(run.wizard.result(), int(QDialog::Rejected));
        }
        QCOMPARE(install.stores.users.GetCount(), 1);
        QCOMPARE(install.UserListBytes(), users);
        QCOMPARE(install.ConfigurationBytes(), configuration);
        QCOMPARE(QDir(install.FilePath("Pictures")).entryList(QDir::Files), QStringList());
    }

    void aNameIsNeededAndAnAddressWithAnAt()
    {
        CInstallation install;
        WizardRun run(install);
        auto* next = run.Button(QWizard::NextButton);
        TypeInto(run.Find("namePage", "name"), "   ");
        QVERIFY(!next->isEnabled());
        TypeInto(run.Find("namePage", "name"), "Ola");
        QVERIFY(next->isEnabled());
        TypeInto(run.Find("namePage", "email"), "ola.skole.test");
        run.Next();
        QCOMPARE(run.wizard.currentId(), int(CNewUserWizard::NamePage));
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY(install.prompts.told.first().contains("@"));
        TypeInto(run.Find("namePage", "email"), "ola@skole.test");
        run.Next();
        QCOMPARE(run.wizard.currentId(), int(CNewUserWizard::PicturePage));
    }

    void anAddressNeedsTextOnBothSidesOfTheAt_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("whole address") << "ola@skole.test" << true;
        QTest::newRow("no at") << "ola.skole.test" << false;
        QTest::newRow("nothing after the at") << "ola@" << false;
        QTest::newRow("nothing before the at") << "@skole.test" << false;
        QTest::newRow("blanks around the at") << " @ " << false;
        QTest::newRow("empty") << "" << false;
    }

    void anAddressNeedsTextOnBothSidesOfTheAt()
    {
        QFETCH(QString, email);
        QFETCH(bool, accepted);
        CInstallation install;
        WizardRun run(install);
        run.FillNamePage("Ola", email);
        run.Next();
        QCOMPARE(run.wizard.currentId(),
                 int(accepted ? CNewUserWizard::PicturePage : CNewUserWizard::NamePage));
        QCOMPARE(install.prompts.told.size(), accepted ? 0 : 1);
        if (!accepted)
            QVERIFY(install.prompts.told.first().contains("@ med tekst på begge sider"));
    }

    // An adult finds every shipped language in the list, which starts at
    // bokmål (the program's own texts), and can give a person any of them.
    void everyShippedLanguageIsOfferedFromBokmaal()
    {
        CInstallation install;
        install.UseLanguagesFrom(VIMLO_DATA "/Languages");
        WizardRun run(install);
        run.FillNamePage("Oma", "oma@zuhause.test");
        auto* language = run.Find<QComboBox>("namePage", "language");
        QStringList offered;
        for (int i = 0; i < language->count(); ++i)
            offered << language->itemText(i);
        QCOMPARE(offered,
                 QStringList({"Dansk", "Deutsch", "English", "Norsk", "Nynorsk", "Suomi", "Svenska"}));
        QCOMPARE(language->currentText(), QString("Norsk"));
        language->setFocus();
        QTest::keyClick(language, Qt::Key_Up);
        QTest::keyClick(language, Qt::Key_Up);
        QCOMPARE(language->currentText(), QString("Deutsch"));
        run.Next();
        run.Next();
        auto* local = run.Find<QCheckBox>("localPage", "local");
        QTest::mouseClick(local, Qt::LeftButton, {}, QPoint(6, local->height() / 2));
        QTRY_VERIFY(run.Button(QWizard::FinishButton)->isVisible());
        run.Finish();
        QCOMPARE(install.DumpUser("Oma").value("language").toString(), QString("Deutsch"));
    }

    // Nynorsk is spoken with the bokmål voice, but it is not the program's
    // own language: listed first, it still does not take bokmål's place.
    void nynorskListedFirstDoesNotTakeBokmaalsPlace()
    {
        QTemporaryDir folder;
        const std::pair<const char*, const char*> files[] = {
            {"a.language", "Nynorsk\r\nhum_boy gut\r\n"},
            {"b.language", "Norsk\r\nhum_boy gutt\r\n"},
        };
        for (const auto& [name, text] : files)
        {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        CInstallation install;
        install.UseLanguagesFrom(folder.path());
        WizardRun run(install);
        auto* language = run.Find<QComboBox>("namePage", "language");
        QCOMPARE(language->count(), 2);
        QCOMPARE(language->currentText(), QString("Norsk"));
        install.CheckOnDiskAgainst(nullptr);
    }

    void withoutLanguagesTheLanguageStaysEmpty()
    {
        CInstallation install;
        CStores bare; // a program folder without language files
        bare.session.SetFolder(install.Folder().toStdString());
        bare.session.SetFileName(install.FilePath("configuration.vimlo").toStdString());
        users::CNewUserWizard wizard(nullptr, bare, std::make_unique<CUser>());
        wizard.show();
        TypeInto(wizard.findChild<QWidget*>("namePage")->findChild<QLineEdit*>("name"), "Ola");
        TypeInto(wizard.findChild<QWidget*>("namePage")->findChild<QLineEdit*>("email"), "o@x.test");
        QCOMPARE(wizard.findChild<QComboBox*>("language")->count(), 0);
        Click(wizard.button(QWizard::NextButton));
        Click(wizard.button(QWizard::NextButton));
        auto* local = wizard.findChild<QCheckBox*>("local");
        QTest::mouseClick(local, Qt::LeftButton, {}, QPoint(6, local->height() / 2));
        Click(wizard.button(QWizard::FinishButton));
        QCOMPARE(install.DumpUser("Ola").value("language").toString(), QString());
        QCOMPARE(install.DifferenceOnDisk(bare), QString());
        install.CheckOnDiskAgainst(nullptr);
    }
};

QTEST_MAIN(NewUserWizardTest)
#include "NewUserWizardTest.moc"
