// The ready settings as an adult uses them: in the mail-server dialog and on
// the wizard's account page a provider fills in the servers and tells what it
// needs; Outlook.com / Microsoft 365 says plainly it cannot be used and fills
// in nothing. The boxes for leaving POP3 mail on the server and moving IMAP
// mail follow the receiving server's protocol and are kept per account
// outside the stores. A broken table is told, and the dialog still works by
// hand.

#include "UserTestKit.h"
#include "users/NewUserWizard.h"
#include "users/ServerDlg.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using users::CServerDlg;

namespace
{

// Chooses `name` from the open list with the keys, as an adult does.
bool Choose(QComboBox* combo, const QString& name)
{
    const int index = combo->findText(name);
    if (index < 0)
        return false;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    if (!view->isVisible())
        return false;
    while (view->currentIndex().row() != index)
        QTest::keyClick(view, view->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    return combo->currentIndex() == index && !view->isVisible();
}

void ShipTable(CInstallation& install, const QByteArray& text = QByteArray())
{
    if (text.isNull())
        QFile::copy(VIMLO_DATA "/MailProviders.txt", install.FilePath("MailProviders.txt"));
    else
    {
        QFile file(install.FilePath("MailProviders.txt"));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
}

QByteArray AccountFile(const CInstallation& install)
{
    QFile file(install.FilePath("config/vimlo/mail-accounts.conf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SaveShot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("VIMLO_SHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + "/" + name + ".png");
}

} // namespace

class MailProviderChoiceTest : public QObject
{
    Q_OBJECT

  private slots:
    void serverDialogFillsIn_data();
    void serverDialogFillsIn();
    void accountChoicesKeptPerAccount();
    void brokenTableStillWorksByHand_data();
    void brokenTableStillWorksByHand();
    void wizardPageFillsInAndKeepsTheChoice();
    void wizardListFollowsTheAdvancedDialog();
    void settingsFoundFromTheAddress();
};

// Each row: the providers chosen in turn, the servers then in the fields (and
// stored at OK), a part of the help shown, whether it is shown as a warning,
// and which box can be ticked.
void MailProviderChoiceTest::serverDialogFillsIn_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("smtp");
    QTest::addColumn<QString>("pop3");
    QTest::addColumn<QString>("help");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("keepEnabled");
    QTest::addColumn<bool>("moveEnabled");
    QTest::addColumn<QString>("again"); // the provider chosen when the dialog opens again

    QTest::newRow("Gmail") << QStringList{"Gmail"} << QString("smtps://smtp.gmail.com")
                           << QString("pop3s://pop.gmail.com") << QString("slå på POP i Gmails innstillinger")
                           << false << true << false << QString("Gmail");
    QTest::newRow("iCloud: IMAP") << QStringList{"iCloud"} << QString("smtp+starttls://smtp.mail.me.com")
                                  << QString("imaps://imap.mail.me.com") << QString("iCloud har bare IMAP")
                                  << false << false << true << QString("iCloud");
    QTest::newRow("Outlook: nothing filled in, said plainly")
        << QStringList{"Outlook.com / Microsoft 365"} << QString("smtp.skole.test")
        << QString("pop.skole.test") << QString("Vimlo kan ikke bruke disse kontoene ennå") << true << true
        << false << QString("Annen");
    QTest::newRow("Fastmail, then by hand: the servers stay")
        << QStringList{"Fastmail", "Annen"} << QString("smtps://smtp.fastmail.com")
        << QString("pop3s://pop.fastmail.com") << QString("Skriv inn serverne") << false << true << false
        << QString("Fastmail");
}

void MailProviderChoiceTest::serverDialogFillsIn()
{
    QFETCH(QStringList, chosen);
    QFETCH(QString, smtp);
    QFETCH(QString, pop3);
    QFETCH(QString, help);
    QFETCH(bool, warning);
    QFETCH(bool, keepEnabled);
    QFETCH(bool, moveEnabled);
    QFETCH(QString, again);

    CInstallation install;
    ShipTable(install);
    install.SetDefaults("smtp.skole.test", "pop.skole.test");
    CUser* ola = install.AddUser("Ola", true);
    ola->SetLogin("ola");

    CServerDlg dialog(nullptr, install.stores, false, ola);
    dialog.show();
    auto* provider = dialog.findChild<QComboBox*>("provider");
    // The servers belong to no provider: "by hand" to begin with.
    QCOMPARE(provider->currentText(), QString("Annen"));
    for (const QString& name : chosen)
        QVERIFY(Choose(provider, name));
    QCOMPARE(dialog.findChild<QLineEdit*>("smtpServer")->text(), smtp);
    QCOMPARE(dialog.findChild<QLineEdit*>("pop3Server")->text(), pop3);
    auto* shown = dialog.findChild<QLabel*>("providerHelp");
    QVERIFY2(shown->text().contains(help), qPrintable(shown->text()));
    QCOMPARE(shown->styleSheet().contains("color"), warning);
    QCOMPARE(dialog.findChild<QCheckBox*>("keepOnServer")->isEnabled(), keepEnabled);
    QCOMPARE(dialog.findChild<QCheckBox*>("moveToVimlo")->isEnabled(), moveEnabled);
    SaveShot(&dialog, "server-provider-" + chosen.first().section('.', 0, 0));

    Click(dialog.findChild<QPushButton*>("ok"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QJsonObject stored = install.DumpUser("Ola");
    QCOMPARE(stored.value("smtpServer").toString(), smtp);
    QCOMPARE(stored.value("pop3Server").toString(), pop3);
    QCOMPARE(install.prompts.told, QStringList());

    // Opened again, the provider is known by its servers.
    CServerDlg reopened(nullptr, install.stores, false, ola);
    QCOMPARE(reopened.findChild<QComboBox*>("provider")->currentText(), again);
}

void MailProviderChoiceTest::accountChoicesKeptPerAccount()
{
    CInstallation install;
    ShipTable(install);
    install.SetDefaults("smtp.skole.test", "pop.skole.test");
    CUser* ola = install.AddUser("Ola", true);
    ola->SetLogin("ola");
    ola->SetPop3Server("pop.gmail.com:995");
    CUser* kari = install.AddUser("Kari", true);
    kari->SetLogin("kari");
    kari->SetPop3Server("pop3s://pop.gmail.com");
    install.stores.users.Save();

    {
        CServerDlg dialog(nullptr, install.stores, false, ola);
        dialog.show();
        auto* keep = dialog.findChild<QCheckBox*>("keepOnServer");
        QVERIFY(keep->isEnabled());
        QVERIFY(!keep->isChecked());
        Click(keep);
        QVERIFY(keep->isChecked());
        Click(dialog.findChild<QPushButton*>("ok"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // The account is the login and the receiving host, however written.
    QVERIFY(AccountFile(install).contains("\nola@pop.gmail.com=keep-on-server\n"));
    QVERIFY(!AccountFile(install).contains("kari"));
    {
        CServerDlg dialog(nullptr, install.stores, false, ola);
        QVERIFY(dialog.findChild<QCheckBox*>("keepOnServer")->isChecked());
    }
    {
        // Another account on the same server has its own choice.
        CServerDlg dialog(nullptr, install.stores, false, kari);
        dialog.show();
        QVERIFY(!dialog.findChild<QCheckBox*>("keepOnServer")->isChecked());
        // Typed as IMAP, the other box is the one that counts.
        TypeInto(dialog.findChild<QLineEdit*>("pop3Server"), "imaps://imap.mail.me.com");
        QVERIFY(!dialog.findChild<QCheckBox*>("keepOnServer")->isEnabled());
        QVERIFY(dialog.findChild<QCheckBox*>("moveToVimlo")->isEnabled());
        Click(dialog.findChild<QCheckBox*>("moveToVimlo"));
        Click(dialog.findChild<QPushButton*>("ok"));
    }
    QVERIFY(AccountFile(install).contains("\nkari@imap.mail.me.com=move-to-vimlo\n"));
    QVERIFY(AccountFile(install).contains("\nola@pop.gmail.com=keep-on-server\n"));
    {
        // Cancel keeps nothing.
        CServerDlg dialog(nullptr, install.stores, false, ola);
        dialog.show();
        Click(dialog.findChild<QCheckBox*>("keepOnServer"));
        Click(dialog.findChild<QPushButton*>("cancel"));
    }
    QVERIFY(AccountFile(install).contains("\nola@pop.gmail.com=keep-on-server\n"));
    {
        // Per reads Ola's mailbox too. His fields changed to that account
        // show its choices, and OK keeps them as they were.
        CUser* per = install.AddUser("Per", true);
        per->SetLogin("ola");
        per->SetPop3Server("pop3s://pop.post.test");
        install.stores.users.Save();
        CServerDlg dialog(nullptr, install.stores, false, per);
        dialog.show();
        auto* keep = dialog.findChild<QCheckBox*>("keepOnServer");
        QVERIFY(!keep->isChecked());
        TypeInto(dialog.findChild<QLineEdit*>("pop3Server"), "POP.gmail.com:995");
        QVERIFY(keep->isChecked());
        Click(dialog.findChild<QPushButton*>("ok"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(AccountFile(install).contains("\nola@pop.gmail.com=keep-on-server\n"));
        // An account with no choices of its own takes what the boxes show.
        CServerDlg again(nullptr, install.stores, false, per);
        again.show();
        TypeInto(again.findChild<QLineEdit*>("pop3Server"), "pop3s://pop.ny.test");
        QVERIFY(again.findChild<QCheckBox*>("keepOnServer")->isChecked());
        Click(again.findChild<QPushButton*>("ok"));
        QVERIFY(AccountFile(install).contains("\nola@pop.ny.test=keep-on-server\n"));
        QVERIFY(AccountFile(install).contains("\nola@pop.gmail.com=keep-on-server\n"));
    }
    {
        // The defaults have no account: no boxes, a note where they would be.
        CServerDlg dialog(nullptr, install.stores, true, nullptr);
        QVERIFY(dialog.findChild<QCheckBox*>("keepOnServer") == nullptr);
        QVERIFY(dialog.findChild<QLabel*>("choicesNote") != nullptr);
    }
    QCOMPARE(install.prompts.told, QStringList());
}

// Each row: the table's text (null: no file), a part of what is told, and
// the providers offered.
void MailProviderChoiceTest::brokenTableStillWorksByHand_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("no file") << QByteArray() << "Fant ikke listen" << QStringList{"Annen"};
    QTest::newRow("a line cut short")
        << QByteArray(
               "Gmail | smtps://smtp.gmail.com\nPost | smtps://a.test | pop3s://a.test | passord | Hei\n")
        << "Linje 1 i MailProviders.txt" << QStringList{"Post", "Annen"};
}

void MailProviderChoiceTest::brokenTableStillWorksByHand()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, told);
    QFETCH(QStringList, offered);

    CInstallation install;
    if (!table.isEmpty())
        ShipTable(install, table);
    install.SetDefaults("smtp.skole.test", "pop.skole.test");
    CServerDlg dialog(nullptr, install.stores, true, nullptr);
    dialog.show();
    auto* provider = dialog.findChild<QComboBox*>("provider");
    QStringList names;
    for (int i = 0; i < provider->count(); ++i)
        names << provider->itemText(i);
    QCOMPARE(names, offered);
    const QString help = dialog.findChild<QLabel*>("providerHelp")->text();
    QVERIFY2(help.contains(told) && help.contains("Skriv inn serverne selv"), qPrintable(help));
    SaveShot(&dialog, "server-broken-table");

    TypeInto(dialog.findChild<QLineEdit*>("smtpServer"), "smtps://smtp.post.test");
    TypeInto(dialog.findChild<QLineEdit*>("pop3Server"), "pop3s://pop.post.test");
    Click(dialog.findChild<QPushButton*>("ok"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(install.DumpConfiguration().value("pop3Server").toString(), QString("pop3s://pop.post.test"));
    QCOMPARE(install.prompts.told, QStringList());
}

void MailProviderChoiceTest::wizardPageFillsInAndKeepsTheChoice()
{
    CInstallation install;
    ShipTable(install);
    install.SetDefaults("smtp.skole.test", "pop.skole.test");
    install.AddUser("Kari", true);
    users::CNewUserWizard wizard(nullptr, install.stores, std::make_unique<CUser>());
    wizard.show();
    TypeInto(wizard.findChild<QLineEdit*>("name"), "Ola");
    TypeInto(wizard.findChild<QLineEdit*>("email"), "ola@icloud.com");
    while (wizard.currentId() != users::CNewUserWizard::ServerPage)
        Click(wizard.button(QWizard::NextButton));
    QWidget* page = wizard.findChild<QWidget*>("serverPage");
    TypeInto(page->findChild<QLineEdit*>("login"), "ola@icloud.com");
    TypeInto(page->findChild<QLineEdit*>("password"), "abcd-efgh-ijkl-mnop");

    // The arrows on the closed list open it rather than step through the
    // providers, each of which would fill in its servers.
    auto* provider = page->findChild<QComboBox*>("provider");
    provider->setFocus();
    QTest::keyClick(provider, Qt::Key_Down);
    QVERIFY(provider->view()->isVisible());
    QCOMPARE(provider->currentText(), QString("Annen"));
    QTest::keyClick(provider->view(), Qt::Key_Escape);
    QVERIFY(!provider->view()->isVisible());
    QCOMPARE(install.prompts.told, QStringList());
    // Outlook first: told plainly in the line that stays on the page, no box.
    auto* line = page->findChild<QLabel*>("accountLine");
    QVERIFY(Choose(provider, "Outlook.com / Microsoft 365"));
    QCOMPARE(install.prompts.told, QStringList());
    QVERIFY(line->isVisible());
    QVERIFY(line->text().contains("Vimlo kan ikke bruke disse kontoene enn\u00e5"));
    // Then iCloud: its servers, what it needs, and the login as it wants it.
    TypeInto(page->findChild<QLineEdit*>("login"), "");
    QVERIFY(Choose(provider, "iCloud"));
    QVERIFY(line->text().startsWith("iCloud: iCloud har bare IMAP"));
    QVERIFY(line->text().endsWith("Brukernavnet er hele e-postadressen."));
    QCOMPARE(page->findChild<QLineEdit*>("login")->text(), QString("ola@icloud.com"));
    SaveShot(&wizard, "wizard-provider");

    // The advanced dialog shows them, and the mail is to go into "Vimlo".
    Click(page->findChild<QPushButton*>("advanced"));
    auto* servers = wizard.findChild<CServerDlg*>();
    QVERIFY(servers != nullptr);
    QCOMPARE(servers->findChild<QLineEdit*>("pop3Server")->text(), QString("imaps://imap.mail.me.com"));
    QCOMPARE(servers->findChild<QComboBox*>("provider")->currentText(), QString("iCloud"));
    Click(servers->findChild<QCheckBox*>("moveToVimlo"));
    Click(servers->findChild<QPushButton*>("ok"));
    // Nothing is kept before Finish.
    QCOMPARE(AccountFile(install), QByteArray());
    Click(wizard.button(QWizard::FinishButton));
    QCOMPARE(wizard.result(), int(QDialog::Accepted));

    const QJsonObject stored = install.DumpUser("Ola");
    QCOMPARE(stored.value("smtpServer").toString(), QString("smtp+starttls://smtp.mail.me.com"));
    QCOMPARE(stored.value("pop3Server").toString(), QString("imaps://imap.mail.me.com"));
    QVERIFY(AccountFile(install).contains("\nola@icloud.com@imap.mail.me.com=move-to-vimlo\n"));
    QCOMPARE(install.prompts.told, QStringList());
}

// The advanced dialog sets the servers last: cancelled, the new user takes
// the defaults, and the list no longer claims the provider chosen before;
// with a provider's servers typed there, the list shows that provider.
void MailProviderChoiceTest::wizardListFollowsTheAdvancedDialog()
{
    CInstallation install;
    ShipTable(install);
    install.SetDefaults("smtp.skole.test", "pop.skole.test");
    users::CNewUserWizard wizard(nullptr, install.stores, std::make_unique<CUser>());
    wizard.show();
    TypeInto(wizard.findChild<QLineEdit*>("name"), "Ola");
    TypeInto(wizard.findChild<QLineEdit*>("email"), "ola@skole.test");
    while (wizard.currentId() != users::CNewUserWizard::ServerPage)
        Click(wizard.button(QWizard::NextButton));
    QWidget* page = wizard.findChild<QWidget*>("serverPage");
    TypeInto(page->findChild<QLineEdit*>("login"), "ola");
    TypeInto(page->findChild<QLineEdit*>("password"), "hemmelig");
    auto* provider = page->findChild<QComboBox*>("provider");
    QVERIFY(Choose(provider, "iCloud"));

    Click(page->findChild<QPushButton*>("advanced"));
    auto* cancelled = wizard.findChild<CServerDlg*>();
    QVERIFY(cancelled != nullptr);
    Click(cancelled->findChild<QPushButton*>("cancel"));
    QCOMPARE(provider->currentText(), QString("Annen"));

    QTRY_VERIFY(wizard.findChild<CServerDlg*>() == nullptr);
    Click(page->findChild<QPushButton*>("advanced"));
    auto* typed = wizard.findChild<CServerDlg*>();
    QVERIFY(typed != nullptr);
    TypeInto(typed->findChild<QLineEdit*>("pop3Server"), "pop3s://pop.gmail.com");
    Click(typed->findChild<QPushButton*>("ok"));
    QCOMPARE(provider->currentText(), QString("Gmail"));
    // Shown, not chosen: the line still tells iCloud's help, and no box came.
    QVERIFY(page->findChild<QLabel*>("accountLine")->text().startsWith("iCloud:"));
    QCOMPARE(install.prompts.told, QStringList());

    Click(wizard.button(QWizard::FinishButton));
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    const QJsonObject stored = install.DumpUser("Ola");
    QCOMPARE(stored.value("smtpServer").toString(), QString("smtp.skole.test"));
    QCOMPARE(stored.value("pop3Server").toString(), QString("pop3s://pop.gmail.com"));
}

QTEST_MAIN(MailProviderChoiceTest)
#include "MailProviderChoiceTest.moc"

// The address typed on the first page is looked up when the account page
// shows: found in the provider list by its domain, the servers and the
// login are filled in, and a line that stays says where they came from. A
// login the adult typed is left alone; the user editor's server dialog does
// the same for a user without servers of her own.
void MailProviderChoiceTest::settingsFoundFromTheAddress()
{
    CInstallation install;
    ShipTable(install);
    QFile::copy(VIMLO_DATA "/MailDomains.txt", install.FilePath("MailDomains.txt"));
    install.SetDefaults("smtp.skole.test", "pop.skole.test");
    users::CNewUserWizard wizard(nullptr, install.stores, std::make_unique<CUser>());
    wizard.show();
    TypeInto(wizard.findChild<QLineEdit*>("name"), "Kari");
    TypeInto(wizard.findChild<QLineEdit*>("email"), "kari@icloud.com");
    while (wizard.currentId() != users::CNewUserWizard::ServerPage)
        Click(wizard.button(QWizard::NextButton));
    QWidget* page = wizard.findChild<QWidget*>("serverPage");
    auto* line = page->findChild<QLabel*>("accountLine");
    QTRY_VERIFY(line->text().contains("fra listen over tilbydere (iCloud)"));
    QVERIFY(line->text().contains("Brukernavnet er kari@icloud.com"));
    QCOMPARE(page->findChild<QLineEdit*>("login")->text(), QString("kari@icloud.com"));
    QCOMPARE(page->findChild<QComboBox*>("provider")->currentText(), QString("iCloud"));
    QCOMPARE(install.prompts.told, QStringList());
    TypeInto(page->findChild<QLineEdit*>("password"), "abcd-efgh-ijkl-mnop");
    Click(wizard.button(QWizard::FinishButton));
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    const QJsonObject stored = install.DumpUser("Kari");
    QCOMPARE(stored.value("smtpServer").toString(), QString("smtp+starttls://smtp.mail.me.com"));
    QCOMPARE(stored.value("pop3Server").toString(), QString("imaps://imap.mail.me.com"));
    QCOMPARE(stored.value("login").toString(), QString("kari@icloud.com"));

    // Back and on again after typing a login of her own: it stays.
    users::CNewUserWizard second(nullptr, install.stores, std::make_unique<CUser>());
    second.show();
    TypeInto(second.findChild<QLineEdit*>("name"), "Ida");
    TypeInto(second.findChild<QLineEdit*>("email"), "ida@gmail.com");
    while (second.currentId() != users::CNewUserWizard::ServerPage)
        Click(second.button(QWizard::NextButton));
    QWidget* secondPage = second.findChild<QWidget*>("serverPage");
    QTRY_VERIFY(secondPage->findChild<QLabel*>("accountLine")->text().contains("(Gmail)"));
    TypeInto(secondPage->findChild<QLineEdit*>("login"), "ida.egen");
    while (second.currentId() != users::CNewUserWizard::NamePage)
        Click(second.button(QWizard::BackButton));
    TypeInto(second.findChild<QLineEdit*>("email"), "ida@yahoo.com");
    while (second.currentId() != users::CNewUserWizard::ServerPage)
        Click(second.button(QWizard::NextButton));
    QTRY_VERIFY(secondPage->findChild<QLabel*>("accountLine")->text().contains("(Yahoo)"));
    QCOMPARE(secondPage->findChild<QLineEdit*>("login")->text(), QString("ida.egen"));

    // The mail-server dialog of a listed user with no servers of her own.
    CUser* ola = install.AddUser("Ola", true);
    ola->SetEmail("ola@fastmail.com");
    install.stores.users.Save();
    CServerDlg servers(nullptr, install.stores, false, ola);
    servers.show();
    QTRY_COMPARE(servers.findChild<QLineEdit*>("pop3Server")->text(), QString("pop3s://pop.fastmail.com"));
    QCOMPARE(servers.findChild<QLineEdit*>("smtpServer")->text(), QString("smtps://smtp.fastmail.com"));
    QVERIFY(servers.findChild<QLabel*>("providerHelp")->text().contains("(Fastmail)"));
    QVERIFY(servers.findChild<QLabel*>("serverHint")->text().startsWith("POP3 og IMAP virker begge."));
    servers.reject();
}
