// The user set-up dialog: the sorted list of users, adding through the
// wizard, changing through the editor, removing, the default servers, and
// the speech settings, and the way in from the start screen of a fresh
// installation.

#include "users/UserSetupDlg.h"
#include "UserTestKit.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "platform/settings/AccessSettings.h"
#include "platform/settings/HeldMailSetting.h"
#include "screens/start/StartScreen.h"
#include "users/AccessDlg.h"
#include "users/HeldMailDlg.h"
#include "users/MailBinDlg.h"
#include "users/MessagesDlg.h"
#include "users/NewUserWizard.h"
#include "users/ServerDlg.h"
#include "users/SpeechDlg.h"
#include "users/UserEditDlg.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "common/RecordingSpeech.h"

using platform::CSpeechSettings;
using users::CUserSetupDlg;

namespace
{

class RecordingHost : public CScreenHost
{
  public:
    void EnableNext(BackButton back) override { calls << "enable" + Name(back); }
    void DisableNext(BackButton back) override { calls << "disable" + Name(back); }
    void Quit() override {}
    platform::CAccessSettings& AccessSettings() override { return access; }
    QStringList calls;
    platform::CAccessSettings access;

  private:
    static QString Name(BackButton back)
    {
        return back == BackButton::Keep ? QString() : back == BackButton::Enable ? " back on" : " back off";
    }
};

QPushButton* Button(QWidget& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(name);
}

QListWidget* UserList(QWidget& dialog)
{
    return dialog.findChild<QListWidget*>("users");
}

// Goes through the wizard for a child with a name and address only.
void AddChildThroughWizard(QWidget& setup, const QString& name, platform::CPromptScript& prompts)
{
    Click(Button(setup, "addUser"));
    auto* wizard = setup.findChild<users::CNewUserWizard*>();
    QVERIFY(wizard != nullptr);
    QTRY_VERIFY(wizard->isVisible());
    TypeInto(wizard->findChild<QWidget*>("namePage")->findChild<QLineEdit*>("name"), name);
    TypeInto(wizard->findChild<QWidget*>("namePage")->findChild<QLineEdit*>("email"),
             name.toLower() + "@skole.test");
    for (int page = 1; page <= 4; ++page)
        Click(wizard->button(QWizard::NextButton));
    // No servers anywhere yet: the adult says to add the child all the same.
    prompts.AnswerNextQuestion(true);
    Click(wizard->button(QWizard::FinishButton));
    QTRY_VERIFY(setup.findChild<users::CNewUserWizard*>() == nullptr);
}

// A profile as the receive path made it for a sender nobody knew, before it
// refused addresses that mail cannot carry.
CUser* AddAsReceived(CStores& stores, const std::string& address)
{
    auto user = std::make_unique<CUser>();
    user->SetName(address);
    user->SetEmail(address);
    user->SetLanguage("Norsk");
    user->SetLocal(false, 0);
    return stores.users.Add(std::move(user));
}

} // namespace

class UserSetupDlgTest : public QObject
{
    Q_OBJECT

  private slots:
    void listsEveryUserSortedWithTheFirstSelected()
    {
        CInstallation install;
        install.AddUser("Per", true);
        install.AddUser("aase", false);
        install.AddUser("Ola", true);
        install.stores.users.GetAt(1)->SetName("\xC5se"); // Åse sorts after Z
        install.stores.users.Save();
        install.AddUser("Zara", true);
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Brukeroppsett"));
        QCOMPARE(Rows(UserList(dialog)), QStringList({"Ola", "Per", "Zara", QString::fromUtf8("Åse")}));
        QCOMPARE(UserList(dialog)->currentRow(), 0);
        QVERIFY(UserList(dialog)->currentItem()->isSelected());
    }

    void withNoUsersChangeAndRemoveDoNothing()
    {
        CInstallation install;
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        QCOMPARE(UserList(dialog)->count(), 0);
        Click(Button(dialog, "changeUser"));
        Click(Button(dialog, "removeUser"));
        QVERIFY(dialog.findChild<users::CUserEditDlg*>() == nullptr);
        QCOMPARE(install.prompts.asked, QStringList());
        QCOMPARE(install.prompts.unexpected, 0);
    }

    void removingAsksAndCleansEveryFriendListAndThePicture_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void removingAsksAndCleansEveryFriendListAndThePicture()
    {
        QFETCH(bool, yes);
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        CUser* kari = install.AddUser("Kari", true);
        CUser* per = install.AddUser("Per", true);
        CUser* lise = install.AddUser("Lise", false);
        for (CUser* user : {ola, per, lise})
            user->AddFriend(kari->GetId(), {});
        per->AddFriend(ola->GetId(), {});
        kari->AddFriend(ola->GetId(), {});
        const std::uint32_t kariId = kari->GetId();
        // Kari's picture, made from a photo by the program.
        QDir(install.Folder()).mkpath("Pictures");
        const QString picture = MakeBitmap(install.FilePath("Pictures/kari.bmp"), Qt::yellow);
        kari->SetPath("Pictures/kari.bmp");
        install.stores.users.Save();
        const QByteArray before = install.UserListBytes();

        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        ClickRow(UserList(dialog), "Kari");
        install.prompts.AnswerNextQuestion(yes);
        Click(Button(dialog, "removeUser"));

        QCOMPARE(install.prompts.asked,
                 QStringList({QString::fromUtf8("Er du sikker på at du vil slette Kari ?")}));
        if (!yes)
        {
            QCOMPARE(Rows(UserList(dialog)), QStringList({"Kari", "Lise", "Ola", "Per"}));
            QCOMPARE(install.UserListBytes(), before);
            QVERIFY(QFile::exists(picture));
            return;
        }
        QCOMPARE(Rows(UserList(dialog)), QStringList({"Lise", "Ola", "Per"}));
        QCOMPARE(UserList(dialog)->currentItem(), nullptr);
        const QJsonArray stored = install.DumpUsers();
        QCOMPARE(stored.size(), 3);
        for (const QJsonValue& user : stored)
        {
            for (const QJsonValue& entry : user.toObject().value("friends").toArray())
                QVERIFY(entry.toObject().value("id").toInteger() != qint64(kariId));
        }
        QCOMPARE(install.DumpUser("Per").value("friends").toArray().size(), 1);
        QVERIFY(!QFile::exists(picture));
    }

    // Profiles made from received mail go in one step, from every list and
    // from the saved user list; the family's own stay, and so does a sender a
    // child has taken as a friend. Their e-mails stay in the mailbox.
    void unknownSendersAreRemovedInOneStep_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("more"); // strangers beyond the four the question names
        QTest::newRow("Yes") << true << 0;
        QTest::newRow("No") << false << 0;
        QTest::newRow("Yes, more than the question names") << true << 8;
    }

    void unknownSendersAreRemovedInOneStep()
    {
        QFETCH(bool, yes);
        QFETCH(int, more);
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        CUser* mormor = install.AddUser("Mormor", false);
        ola->AddFriend(mormor->GetId(), {});
        AddAsReceived(install.stores, "carl@vimlo.test");
        const std::uint32_t bestemor = AddAsReceived(install.stores, "bestemor@vimlo.test")->GetId();
        ola->AddFriend(bestemor, {});
        for (const std::string& junk : {std::string("<<"), std::string(), std::string(10000, 'x')})
            AddAsReceived(install.stores, junk);
        for (int i = 0; i < more; ++i)
            AddAsReceived(install.stores, "s" + std::to_string(i) + "@vimlo.test");
        install.stores.users.Save();
        install.stores.mailbox.SetFileName(install.FilePath("emails.vimlo").toStdString());
        auto email = std::make_unique<CEmail>();
        email->SetTo("ola@skole.test");
        email->SetFrom("carl@vimlo.test");
        email->SetBody("VIMLO: gutt ");
        install.stores.mailbox.Add(std::move(email));
        install.stores.mailbox.Save();
        QFile mailbox(install.FilePath("emails.vimlo"));
        QVERIFY(mailbox.open(QIODevice::ReadOnly));
        const QByteArray mail = mailbox.readAll();
        mailbox.close();
        const QByteArray before = install.UserListBytes();

        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        QPushButton* removeUnknown = Button(dialog, "removeUnknownSenders");
        QVERIFY(removeUnknown != nullptr);
        QVERIFY(removeUnknown->isEnabled());
        install.prompts.AnswerNextQuestion(yes);
        Click(removeUnknown);

        QCOMPARE(install.prompts.asked.size(), 1);
        if (more == 0)
            QCOMPARE(install.prompts.asked[0],
                     QString::fromUtf8("Disse brukerne ble laget da det kom e-post fra ukjente avsendere, og "
                                       "ingen har dem som venn:\n\ncarl@vimlo.test\n<<\n(uten navn)\n") +
                         QString(40, 'x') + "...\n\nVil du fjerne dem? E-postene fra dem blir ikke slettet.");
        else
            QVERIFY2(install.prompts.asked[0].contains("\ns5@vimlo.test\nog 2 til\n\n"),
                     qPrintable(install.prompts.asked[0]));
        QVERIFY(mailbox.open(QIODevice::ReadOnly));
        QCOMPARE(mailbox.readAll(), mail);
        if (!yes)
        {
            QCOMPARE(UserList(dialog)->count(), 7);
            QCOMPARE(install.UserListBytes(), before);
            QVERIFY(removeUnknown->isEnabled());
            return;
        }
        QCOMPARE(Rows(UserList(dialog)), QStringList({"bestemor@vimlo.test", "Mormor", "Ola"}));
        QVERIFY(!removeUnknown->isEnabled());
        const QJsonArray stored = install.DumpUsers();
        QStringList names;
        QList<qint64> ids;
        for (const QJsonValue& user : stored)
        {
            names << user.toObject().value("name").toString();
            ids << user.toObject().value("id").toInteger();
        }
        QCOMPARE(names, QStringList({"Ola", "Mormor", "bestemor@vimlo.test"}));
        for (const QJsonValue& user : stored)
        {
            for (const QJsonValue& entry : user.toObject().value("friends").toArray())
                QVERIFY(ids.contains(entry.toObject().value("id").toInteger()));
        }
        QCOMPARE(install.DumpUser("Ola").value("friends").toArray().size(), 2);

        // Mormor's editor offers as friends only those who are left.
        ClickRow(UserList(dialog), "Mormor");
        Click(Button(dialog, "changeUser"));
        auto* editor = dialog.findChild<users::CUserEditDlg*>();
        QVERIFY(editor != nullptr);
        QTRY_VERIFY(editor->isVisible());
        QStringList offered = Rows(editor->findChild<QListWidget*>("allUsers"));
        offered.sort();
        QCOMPARE(offered, QStringList({"Ola", "bestemor@vimlo.test"}));
        Click(editor->findChild<QPushButton*>("cancel"));
        QTRY_VERIFY(dialog.findChild<users::CUserEditDlg*>() == nullptr);
    }

    void aPictureOfTheUsersOwnIsNotRemoved()
    {
        CInstallation install;
        CUser* kari = install.AddUser("Kari", true);
        const QString picture = MakeBitmap(install.FilePath("kari.bmp"), Qt::yellow);
        kari->SetPath("kari.bmp");
        install.stores.users.Save();
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        ClickRow(UserList(dialog), "Kari");
        install.prompts.AnswerNextQuestion(true);
        Click(Button(dialog, "removeUser"));
        QCOMPARE(install.DumpUsers().size(), 0);
        QVERIFY(QFile::exists(picture));
    }

    void anAddedUserIsListedInOrderWithNothingSelected()
    {
        CInstallation install;
        install.AddUser("Ola", true);
        install.AddUser("Per", true);
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        AddChildThroughWizard(dialog, "Anna", install.prompts);
        QCOMPARE(Rows(UserList(dialog)), QStringList({"Anna", "Ola", "Per"}));
        QCOMPARE(UserList(dialog)->currentItem(), nullptr);
        QCOMPARE(install.DumpUsers().size(), 3);
        QCOMPARE(install.DumpUser("Anna").value("local").toBool(), true);
    }

    void cancellingTheWizardChangesNothing()
    {
        CInstallation install;
        install.AddUser("Ola", true);
        const QByteArray users = install.UserListBytes();
        const QByteArray configuration = install.ConfigurationBytes();
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        Click(Button(dialog, "addUser"));
        auto* wizard = dialog.findChild<users::CNewUserWizard*>();
        QVERIFY(wizard != nullptr);
        TypeInto(wizard->findChild<QLineEdit*>("name"), "Anna");
        Click(wizard->button(QWizard::CancelButton));
        QTRY_VERIFY(dialog.findChild<users::CNewUserWizard*>() == nullptr);
        QCOMPARE(Rows(UserList(dialog)), QStringList({"Ola"}));
        QCOMPARE(install.UserListBytes(), users);
        QCOMPARE(install.ConfigurationBytes(), configuration);
    }

    void changeOpensTheEditorOnTheChosenUserAndRefills()
    {
        CInstallation install;
        install.AddUser("Ola", true);
        install.AddUser("Per", true);
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        ClickRow(UserList(dialog), "Per");
        Click(Button(dialog, "changeUser"));
        auto* editor = dialog.findChild<users::CUserEditDlg*>();
        QVERIFY(editor != nullptr);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->GetProfile(), install.stores.users.GetAt(1));
        TypeInto(editor->findChild<QLineEdit*>("name"), "Albert");
        Click(editor->findChild<QPushButton*>("ok"));
        QTRY_VERIFY(dialog.findChild<users::CUserEditDlg*>() == nullptr);
        QCOMPARE(Rows(UserList(dialog)), QStringList({"Albert", "Ola"}));
        QCOMPARE(UserList(dialog)->currentItem(), nullptr);
        QCOMPARE(install.DumpUsers().at(1).toObject().value("name").toString(), QString("Albert"));
    }

    void theDefaultServersAreSetInTheirDialog()
    {
        CInstallation install;
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        Click(Button(dialog, "defaultServers"));
        auto* servers = dialog.findChild<users::CServerDlg*>();
        QVERIFY(servers != nullptr);
        TypeInto(servers->findChild<QLineEdit*>("smtpServer"), "smtp.skole.test");
        TypeInto(servers->findChild<QLineEdit*>("pop3Server"), "pop.skole.test");
        Click(servers->findChild<QPushButton*>("ok"));
        QCOMPARE(install.DumpConfiguration().value("smtpServer").toString(), QString("smtp.skole.test"));
        QCOMPARE(install.DumpConfiguration().value("pop3Server").toString(), QString("pop.skole.test"));
        Click(Button(dialog, "ok"));
        QVERIFY(!dialog.isVisible());
    }

    // Each row is what the adult does in the dialog for tapping, starting
    // from the settings in use; then what is in use and what is in the
    // settings file. What the dialog does not show is kept.
    void accessIsSetInItsDialog_data()
    {
        QTest::addColumn<QByteArray>("before"); // the settings in use, as the file has them
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("file"); // empty: nothing written
        const QByteArray defaults = "tap=on\ntremor=400\nscanning=off\npace=1500\nswitches=1\npick=space\n";
        QTest::newRow("as it was") << QByteArray() << QStringList{"ok"} << defaults;
        QTest::newRow("tapping off, a longer tremor time")
            << QByteArray() << QStringList{"tapToPlace", "tremor up", "tremor up", "ok"}
            << QByteArray("tap=off\ntremor=600\nscanning=off\npace=1500\nswitches=1\npick=space\n");
        QTest::newRow("no tremor filter")
            << QByteArray() << QStringList{"tremor least", "ok"}
            << QByteArray("tap=on\ntremor=0\nscanning=off\npace=1500\nswitches=1\npick=space\n");
        QTest::newRow("tapping on again, the longest tremor time")
            << QByteArray("tap=off\ntremor=2000\n") << QStringList{"tapToPlace", "tremor most", "ok"}
            << QByteArray("tap=on\ntremor=3000\nscanning=off\npace=1500\nswitches=1\npick=space\n");
        QTest::newRow("the scanning settings are kept")
            << QByteArray("scanning=on\npace=2500\nswitches=2\npick=mouse\n")
            << QStringList{"tremor down", "ok"}
            << QByteArray("tap=on\ntremor=300\nscanning=on\npace=2500\nswitches=2\npick=mouse\n");
        QTest::newRow("cancel keeps it all")
            << QByteArray("tremor=700\n") << QStringList{"tapToPlace", "tremor up", "cancel"} << QByteArray();
        QTest::newRow("scanning on, a slower pace")
            << QByteArray() << QStringList{"scanning", "pace up", "pace up", "ok"}
            << QByteArray("tap=on\ntremor=400\nscanning=on\npace=2500\nswitches=1\npick=space\n");
        QTest::newRow("two switches, Enter picks")
            << QByteArray() << QStringList{"scanning", "twoSwitches", "pick enter", "ok"}
            << QByteArray("tap=on\ntremor=400\nscanning=on\npace=1500\nswitches=2\npick=enter\n");
        QTest::newRow("a mouse button picks, the quickest pace")
            << QByteArray("scanning=on\n") << QStringList{"pick mouse", "pace least", "ok"}
            << QByteArray("tap=on\ntremor=400\nscanning=on\npace=500\nswitches=1\npick=mouse\n");
        QTest::newRow("back to one switch, the slowest pace, scanning off")
            << QByteArray("scanning=on\nswitches=2\npick=enter\n")
            << QStringList{"oneSwitch", "pace most", "pick space", "scanning", "ok"}
            << QByteArray("tap=on\ntremor=400\nscanning=off\npace=10000\nswitches=1\npick=space\n");
        QTest::newRow("a pace typed in with a decimal comma")
            << QByteArray("scanning=on\n") << QStringList{"pace typed 2,5", "ok"}
            << QByteArray("tap=on\ntremor=400\nscanning=on\npace=2500\nswitches=1\npick=space\n");
        QTest::newRow("a pace the box cannot show is kept")
            << QByteArray("scanning=on\npace=1234\n") << QStringList{"ok"}
            << QByteArray("tap=on\ntremor=400\nscanning=on\npace=1234\nswitches=1\npick=space\n");
    }

    void accessIsSetInItsDialog()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, file);
        CInstallation install; // its own configuration folder
        const platform::CAccessSettings inUse = platform::ParseAccessSettings(before.toStdString());
        install.access = inUse;
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        Click(Button(dialog, "accessSettings"));
        auto* access = dialog.findChild<users::CAccessDlg*>();
        QVERIFY(access != nullptr);
        QTRY_VERIFY(access->isVisible());
        QCOMPARE(access->windowTitle(), QString("Tilgjengelighet"));
        auto* tap = access->findChild<QCheckBox*>("tapToPlace");
        auto* tremor = access->findChild<QSpinBox*>("tremor");
        auto* scanning = access->findChild<QCheckBox*>("scanning");
        auto* pace = access->findChild<QDoubleSpinBox*>("pace");
        auto* pick = access->findChild<QComboBox*>("pick");
        QCOMPARE(tap->isChecked(), inUse.tapToPlace);
        QCOMPARE(tremor->value(), inUse.tremorMs);
        QCOMPARE(scanning->isChecked(), inUse.scanning);
        QCOMPARE(access->findChild<QRadioButton*>("twoSwitches")->isChecked(), inUse.switches == 2);
        QCOMPARE(qRound(pace->value() * 10), qRound(inUse.paceMs / 100.0));
        // Seconds written as in Norwegian, with a decimal comma.
        const int tenths = qRound(inUse.paceMs / 100.0);
        QCOMPARE(pace->text(), QString("%1,%2 s").arg(tenths / 10).arg(tenths % 10));
        // The scanning controls are for scanning only; the pace for one switch only.
        QCOMPARE(pick->isEnabled(), inUse.scanning);
        QCOMPARE(pace->isEnabled(), inUse.scanning && inUse.switches == 1);
        for (const QString& step : steps)
        {
            if (step == "tapToPlace" || step == "scanning")
                Click(access->findChild<QCheckBox*>(step));
            else if (step == "oneSwitch" || step == "twoSwitches")
                Click(access->findChild<QRadioButton*>(step));
            else if (step.startsWith("pace typed "))
            {
                pace->selectAll();
                QTest::keyClicks(pace, step.mid(QString("pace typed ").size()));
            }
            else if (step.startsWith("pace "))
            {
                const bool up = step.endsWith("up") || step.endsWith("most");
                const int times = step.endsWith("up") || step.endsWith("down") ? 1 : 40;
                for (int i = 0; i < times; ++i)
                    QTest::keyClick(pace, up ? Qt::Key_Up : Qt::Key_Down);
            }
            else if (step.startsWith("pick "))
            {
                // Chosen as an adult does: the list opened, then a click on the switch.
                const int row =
                    static_cast<int>(QStringList{"pick space", "pick enter", "pick mouse"}.indexOf(step));
                pick->showPopup();
                QAbstractItemView* list = pick->view();
                QTRY_VERIFY(list->isVisible());
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(list->model()->index(row, 0)).center());
                QTRY_VERIFY(!list->isVisible());
                QCOMPARE(pick->currentIndex(), row);
            }
            else if (step == "tremor up" || step == "tremor down")
                QTest::keyClick(tremor, step.endsWith("up") ? Qt::Key_Up : Qt::Key_Down);
            else if (step == "tremor least" || step == "tremor most")
            {
                const bool up = step.endsWith("most");
                for (int i = 0; i < 40; ++i)
                    QTest::keyClick(tremor, up ? Qt::Key_PageUp : Qt::Key_PageDown);
            }
            else
                Click(access->findChild<QPushButton*>(step));
        }
        QTRY_VERIFY(dialog.findChild<users::CAccessDlg*>() == nullptr);
        QFile written(install.Folder() + "config/vimlo/access.conf");
        QCOMPARE(written.exists(), !file.isEmpty());
        const platform::CAccessSettings expected =
            file.isEmpty() ? inUse : platform::ParseAccessSettings(file.toStdString());
        QCOMPARE(QByteArray::fromStdString(platform::FormatAccessSettings(install.access)),
                 QByteArray::fromStdString(platform::FormatAccessSettings(expected)));
        if (!file.isEmpty())
        {
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), file);
        }
        // The next time, the dialog shows what is in use.
        Click(Button(dialog, "accessSettings"));
        access = dialog.findChild<users::CAccessDlg*>();
        QCOMPARE(access->findChild<QCheckBox*>("tapToPlace")->isChecked(), expected.tapToPlace);
        QCOMPARE(access->findChild<QSpinBox*>("tremor")->value(), expected.tremorMs);
        QCOMPARE(access->findChild<QCheckBox*>("scanning")->isChecked(), expected.scanning);
        QCOMPARE(access->findChild<QRadioButton*>("oneSwitch")->isChecked(), expected.switches == 1);
        QCOMPARE(access->findChild<QComboBox*>("pick")->currentIndex(), int(expected.pick));
        Click(access->findChild<QPushButton*>("cancel"));
        QCOMPARE(install.prompts.unexpected, 0);
    }

    // Each row is what the adult does in the speech dialog; then what is in
    // use and what is in the settings file.
    void speechIsSetInItsDialog_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QByteArray>("file"); // empty: no file written
        QTest::newRow("turned off") << QStringList{"onOff", "ok"} << false << 150
                                    << QByteArray("speech=off\nrate=150\n");
        QTest::newRow("slower") << QStringList{"left", "left", "ok"} << true << 130
                                << QByteArray("speech=on\nrate=130\n");
        QTest::newRow("as fast as it goes") << QStringList{"end", "ok"} << true << CSpeechSettings::kMaxRate
                                            << QByteArray("speech=on\nrate=250\n");
        QTest::newRow("as slow as it goes, off and on again")
            << QStringList{"home", "onOff", "onOff", "ok"} << true << CSpeechSettings::kMinRate
            << QByteArray("speech=on\nrate=80\n");
        QTest::newRow("cancel keeps it all")
            << QStringList{"onOff", "left", "cancel"} << true << 150 << QByteArray();
    }

    void speechIsSetInItsDialog()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, enabled);
        QFETCH(int, rate);
        QFETCH(QByteArray, file);
        CInstallation install; // its own configuration folder
        platform::SetSpeechSettings({});
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        Click(Button(dialog, "speechSettings"));
        auto* speech = dialog.findChild<users::CSpeechDlg*>();
        QVERIFY(speech != nullptr);
        QTRY_VERIFY(speech->isVisible());
        QCOMPARE(speech->windowTitle(), QString("Tale"));
        auto* onOff = speech->findChild<QCheckBox*>("speechOn");
        auto* slider = speech->findChild<QSlider*>("speechRate");
        QVERIFY(onOff->isChecked());
        QCOMPARE(slider->value(), CSpeechSettings::kDefaultRate);
        const QMap<QString, Qt::Key> keys{
            {"left", Qt::Key_Left}, {"end", Qt::Key_End}, {"home", Qt::Key_Home}};
        for (const QString& step : steps)
        {
            if (step == "onOff")
                Click(onOff);
            else if (keys.contains(step))
                QTest::keyClick(slider, keys[step]);
            else
                Click(speech->findChild<QPushButton*>(step));
        }
        QTRY_VERIFY(dialog.findChild<users::CSpeechDlg*>() == nullptr);
        QCOMPARE(platform::GetSpeechSettings(), (CSpeechSettings{enabled, rate}));
        QFile written(install.Folder() + "config/vimlo/speech.conf");
        QCOMPARE(written.exists(), !file.isEmpty());
        if (!file.isEmpty())
        {
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), file);
        }
        // The next time, the dialog shows what is in use.
        Click(Button(dialog, "speechSettings"));
        speech = dialog.findChild<users::CSpeechDlg*>();
        QCOMPARE(speech->findChild<QCheckBox*>("speechOn")->isChecked(), enabled);
        QCOMPARE(speech->findChild<QSlider*>("speechRate")->value(), rate);
        Click(speech->findChild<QPushButton*>("cancel"));
        QCOMPARE(install.prompts.unexpected, 0);
    }

    void tryingTheVoiceSpeaksAtTheChosenRateEvenWhenOff()
    {
        CInstallation install;
        platform::SetSpeechSettings({false, 150});
        RecordingSpeech* said = InstallRecordingSpeech();
        users::CSpeechDlg speech(nullptr);
        speech.show();
        QTest::keyClick(speech.findChild<QSlider*>("speechRate"), Qt::Key_Right);
        Click(speech.findChild<QPushButton*>("tryVoice"));
        QCOMPARE(said->said, QStringList{"nb: hei hund sol"});
        QCOMPARE(said->rates, QList<int>{160});
        platform::SetSpeechEngine(nullptr);
    }

    void aSettingsFileThatCannotBeWrittenIsToldButUsed()
    {
        CInstallation install;
        platform::SetSpeechSettings({});
        // A file where the settings folder should be.
        QDir(install.Folder()).mkpath("config");
        QFile blocker(install.Folder() + "config/vimlo");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        users::CSpeechDlg speech(nullptr);
        speech.show();
        Click(speech.findChild<QCheckBox*>("speechOn"));
        Click(speech.findChild<QPushButton*>("ok"));
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(install.prompts.told[0].startsWith("Innstillingene for tale kunne ikke lagres:\n"),
                 qPrintable(install.prompts.told[0]));
        QCOMPARE(platform::GetSpeechSettings(), (CSpeechSettings{false, 150}));
        platform::SetSpeechSettings({});
    }

    void accessSettingsThatCannotBeWrittenAreToldButUsed()
    {
        CInstallation install;
        // A file where the settings folder should be.
        QDir(install.Folder()).mkpath("config");
        QFile blocker(install.Folder() + "config/vimlo");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        users::CAccessDlg access(nullptr, install.access);
        access.show();
        Click(access.findChild<QCheckBox*>("scanning"));
        Click(access.findChild<QPushButton*>("ok"));
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(
            install.prompts.told[0].startsWith("Innstillingene for tilgjengelighet kunne ikke lagres:\n"),
            qPrintable(install.prompts.told[0]));
        QVERIFY(install.access.scanning);
        QVERIFY(!access.isVisible());
    }

    // The held mail's dialog, from its button: the choice to hold mail from
    // strangers is saved as it is clicked, on from the start; a file that
    // cannot be written is told, and the box shows what is in force.
    void holdingMailFromStrangersIsSavedAtOnce()
    {
        CInstallation install;
        const std::string path = platform::HeldMailSettingPath();
        QVERIFY(QString::fromStdString(path).startsWith(install.Folder()));
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        QCOMPARE(Button(dialog, "heldMail")->text(), QString("E-post som venter..."));
        Click(Button(dialog, "heldMail"));
        auto* held = dialog.findChild<users::CHeldMailDlg*>();
        QVERIFY(held != nullptr);
        QTRY_VERIFY(held->isVisible());
        QVERIFY(held->findChild<QLabel*>("nothingHeld") != nullptr);
        auto* hold = held->findChild<QCheckBox*>("holdStrangers");
        QVERIFY(hold->isChecked());
        Click(hold);
        QVERIFY(!platform::LoadHoldStrangers(path));
        Click(hold);
        QVERIFY(platform::LoadHoldStrangers(path));

        // A file where the settings folder should be.
        QVERIFY(QDir(install.Folder() + "config").removeRecursively());
        QFile blocker(install.Folder() + "config");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Click(hold);
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(install.prompts.told[0].startsWith("Innstillingen kunne ikke lagres:\n"),
                 qPrintable(install.prompts.told[0]));
        QVERIFY(hold->isChecked());
        QVERIFY(platform::LoadHoldStrangers(path));
        Click(held->findChild<QPushButton*>("close"));
        QTRY_VERIFY(dialog.findChild<users::CHeldMailDlg*>() == nullptr);
        QFile::remove(install.Folder() + "config");
    }

    // "Meldinger", with its count: the letters that wait, with whom they are
    // from and to and their words, then the failures newest first, each text
    // as it was told, byte for byte; "Slett" deletes the chosen row, a letter
    // only after the adult said yes, and each deletion is on disk at once.
    void theAdultsMessagesListAndDeletesWhatWaits()
    {
        CInstallation install;
        install.stores.mailbox.SetFileName(install.FilePath("emails.vimlo").toStdString());
        install.AddUser("Ola", true)->SetEmail("ola@skole.test");
        install.stores.users.Save();
        const QByteArray usersBefore = install.UserListBytes();
        const QByteArray configurationBefore = install.ConfigurationBytes();
        const std::string failure = "Beklager, klarte ikke \xe5 sende eposten. Sjekk om du er koblet opp til "
                                    "Internett\n\n(Unable to connect to server)";
        install.stores.adultMessages.Add(1700000000, failure);
        install.stores.adultMessages.Add(1700000600,
                                         "Beklager, klarte ikke \xe5 sende eposten.\n\n(535 nei)");
        install.stores.adultMessages.Save();
        install.stores.outbox.Add("ola@skole.test", "kari@skole.test", "VIMLO: eple bl\xe5", 1700000000,
                                  "u1");
        install.stores.outbox.Add("ola@skole.test", "per@skole.test", "VIMLO: hus ", 1700000000, "u2");
        install.stores.outbox.Save();

        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        QCOMPARE(Button(dialog, "adultMessages")->text(), QString("Meldinger (4)..."));
        Click(Button(dialog, "adultMessages"));
        auto* messages = dialog.findChild<users::CMessagesDlg*>();
        QVERIFY(messages != nullptr);
        QTRY_VERIFY(messages->isVisible());
        QCOMPARE(messages->windowTitle(), QString("Meldinger"));
        auto* list = messages->findChild<QListWidget*>("messages");
        QStringList rows = Rows(list);
        QCOMPARE(rows.size(), 4);
        QVERIFY2(rows[0].startsWith(QString::fromUtf8("Venter på å bli sendt")), qPrintable(rows[0]));
        QVERIFY2(rows[0].contains(
                     QString::fromUtf8("Fra Ola <ola@skole.test> til kari@skole.test\nVIMLO: eple blå")),
                 qPrintable(rows[0]));
        QVERIFY(rows[1].contains("per@skole.test"));
        QVERIFY2(rows[2].endsWith(QString::fromUtf8("Beklager, klarte ikke å sende eposten.\n\n(535 nei)")),
                 qPrintable(rows[2]));
        QVERIFY2(rows[3].endsWith(platform::FromCp1252(failure)), qPrintable(rows[3]));
        auto* remove = messages->findChild<QPushButton*>("deleteMessage");
        QVERIFY(!remove->isEnabled());

        // A message read goes at once.
        ClickRow(list, rows[2]);
        Click(remove);
        QCOMPARE(install.stores.adultMessages.GetCount(), 1);
        QCOMPARE(install.stores.adultMessages.GetAt(0).text, failure);
        // A letter only when the adult says yes.
        install.prompts.AnswerNextQuestion(false);
        ClickRow(list, rows[0]);
        Click(remove);
        QCOMPARE(install.stores.outbox.GetCount(), 2);
        install.prompts.AnswerNextQuestion(true);
        ClickRow(list, rows[0]);
        Click(remove);
        QCOMPARE(install.stores.outbox.GetCount(), 1);
        QCOMPARE(install.stores.outbox.GetAt(0)->GetTo(), std::string("per@skole.test"));
        QCOMPARE(Rows(list), (QStringList{rows[1], rows[3]}));

        CStores reloaded;
        reloaded.mailbox.SetFileName(install.FilePath("emails.vimlo").toStdString());
        reloaded.outbox.Load();
        reloaded.adultMessages.Load();
        QCOMPARE(reloaded.outbox.GetCount(), 1);
        QCOMPARE(reloaded.outbox.GetAt(0)->GetTo(), std::string("per@skole.test"));
        QCOMPARE(reloaded.adultMessages.GetCount(), 1);
        QCOMPARE(reloaded.adultMessages.GetAt(0).text, failure);

        Click(messages->findChild<QPushButton*>("ok"));
        QTRY_VERIFY(dialog.findChild<users::CMessagesDlg*>() == nullptr);
        QCOMPARE(Button(dialog, "adultMessages")->text(), QString("Meldinger (2)..."));
        QCOMPARE(install.UserListBytes(), usersBefore);
        QCOMPARE(install.ConfigurationBytes(), configurationBefore);
    }

    // A message that came while the list showed (and pushed out the oldest)
    // does not make "Slett" delete another than the one chosen.
    void deletingAMessageDeletesTheOneChosen()
    {
        CInstallation install;
        install.stores.mailbox.SetFileName(install.FilePath("emails.vimlo").toStdString());
        for (int i = 0; i < CAdultMessages::kMaxMessages; ++i)
            install.stores.adultMessages.Add(static_cast<std::uint32_t>(1700000000 + i),
                                             "m" + std::to_string(i));
        users::CMessagesDlg messages(nullptr, install.stores);
        messages.show();
        auto* list = messages.findChild<QListWidget*>("messages");
        const QStringList rows = Rows(list);
        QCOMPARE(rows.size(), CAdultMessages::kMaxMessages);
        const QString chosen = rows[rows.size() - 1 - 5]; // m5, shown oldest last
        QVERIFY(chosen.endsWith("\nm5"));
        install.stores.adultMessages.Add(1800000000, "new"); // m0 goes
        ClickRow(list, chosen);
        Click(messages.findChild<QPushButton*>("deleteMessage"));
        QStringList left;
        for (int i = 0; i < install.stores.adultMessages.GetCount(); ++i)
            left << QString::fromStdString(install.stores.adultMessages.GetAt(i).text);
        QCOMPARE(left.size(), CAdultMessages::kMaxMessages - 1);
        QVERIFY(!left.contains("m5"));
        QVERIFY(left.contains("m4") && left.contains("m6") && left.contains("new"));
    }

    // The bin's button says how many letters the children threw away and
    // opens the bin; what is done there shows on the button when it closes.
    void theBinButtonCountsAndOpensTheBin()
    {
        CInstallation install;
        install.stores.mailbox.SetFileName(install.FilePath("emails.vimlo").toStdString());
        for (std::uint32_t id : {40u, 41u})
        {
            auto letter = std::make_unique<CEmail>();
            letter->SetId(id);
            letter->SetTo("ola@skole.test");
            letter->SetFrom("kari@skole.test");
            install.stores.bin.Add(std::move(letter));
        }
        CUserSetupDlg dialog(nullptr, install.stores, install.access);
        dialog.show();
        QCOMPARE(Button(dialog, "mailBin")->text(), QString("Papirkurv (2)..."));
        Click(Button(dialog, "mailBin"));
        auto* bin = dialog.findChild<users::CMailBinDlg*>();
        QVERIFY(bin != nullptr);
        QTRY_VERIFY(bin->isVisible());
        QCOMPARE(bin->findChild<QListWidget*>("binList")->count(), 2);
        install.prompts.AnswerNextQuestion(true);
        Click(bin->findChild<QPushButton*>("emptyBin"));
        QCOMPARE(install.prompts.asked,
                 QStringList{"Vil du slette alle de 2 e-postene i papirkurven for godt?"});
        QCOMPARE(install.stores.bin.GetCount(), 0);
        Click(bin->findChild<QPushButton*>("close"));
        QTRY_VERIFY(dialog.findChild<users::CMailBinDlg*>() == nullptr);
        QCOMPARE(Button(dialog, "mailBin")->text(), QString("Papirkurv..."));
    }

    // A fresh installation: the start screen's set-up button leads to the
    // dialog, the first child is added, and the start screen lists him.
    void aFreshInstallationIsSetUpFromTheStartScreen()
    {
        CInstallation install;
        RecordingHost host;
        CStartScreen start(install.stores, host, nullptr);
        start.SetUserSetup([&] { users::RunUserSetup(install.stores, install.access, &start); });
        start.show();
        QCOMPARE(start.findChild<CPictureListBox*>("users")->GetCount(), 0);

        bool driven = false;
        QTimer::singleShot(0, this,
                           [&]
                           {
                               auto* setup = qobject_cast<CUserSetupDlg*>(QApplication::activeModalWidget());
                               QVERIFY(setup != nullptr);
                               AddChildThroughWizard(*setup, "Ola", install.prompts);
                               Click(Button(*setup, "ok"));
                               driven = true;
                           });
        QTest::mouseClick(start.findChild<CPictureButton*>("userSetup"), Qt::LeftButton, {},
                          start.findChild<CPictureButton*>("userSetup")->rect().center());
        QVERIFY(driven);
        QCOMPARE(start.findChild<CPictureListBox*>("users")->GetCount(), 1);
        QCOMPARE(start.findChild<CPictureListBox*>("users")->GetItemData(0)->m_strText, QString("Ola"));
        QCOMPARE(start.findChild<CPictureListBox*>("users")->GetCurSel(), -1);
        QCOMPARE(host.calls.last(), QString("disable back off"));
        QCOMPARE(install.DumpUser("Ola").value("email").toString(), QString("ola@skole.test"));
        QCOMPARE(install.prompts.unexpected, 0);
    }
};

QTEST_MAIN(UserSetupDlgTest)
#include "UserSetupDlgTest.moc"
