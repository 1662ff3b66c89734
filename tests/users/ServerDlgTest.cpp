// The mail-server dialog: the defaults or one user's servers, stored and saved
// at OK, untouched by Cancel.

#include "users/ServerDlg.h"
#include "UserTestKit.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using users::CServerDlg;

class ServerDlgTest : public QObject
{
    Q_OBJECT

    static QLineEdit* Edit(QDialog& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name); }
    static QPushButton* Button(QDialog& dialog, const char* name)
    {
        return dialog.findChild<QPushButton*>(name);
    }

  private slots:
    void defaultModeEditsAndSavesTheDefaults_data()
    {
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<QString>("pop3");
        QTest::newRow("new servers") << "smtp.skole.test"
                                     << "pop.skole.test";
        QTest::newRow("both emptied") << ""
                                      << "";
        QTest::newRow("with port and scheme") << "smtp.skole.test:587"
                                              << "pop3s://pop.skole.test";
    }

    void defaultModeEditsAndSavesTheDefaults()
    {
        QFETCH(QString, smtp);
        QFETCH(QString, pop3);
        CInstallation install;
        install.AddUser("Ola", true);
        install.SetDefaults("old-smtp", "old-pop");
        const QJsonObject before = install.DumpConfiguration();

        CServerDlg dialog(nullptr, install.stores, true, nullptr);
        dialog.show();
        QCOMPARE(Edit(dialog, "smtpServer")->text(), QString("old-smtp"));
        QCOMPARE(Edit(dialog, "pop3Server")->text(), QString("old-pop"));
        TypeInto(Edit(dialog, "smtpServer"), smtp);
        TypeInto(Edit(dialog, "pop3Server"), pop3);
        const QByteArray users = install.UserListBytes();
        Click(Button(dialog, "ok"));

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QJsonObject after = install.DumpConfiguration();
        QCOMPARE(after.value("smtpServer").toString(), smtp);
        QCOMPARE(after.value("pop3Server").toString(), pop3);
        QCOMPARE(after.value("nextId"), before.value("nextId"));
        QCOMPARE(install.UserListBytes(), users);
        QCOMPARE(install.prompts.told, QStringList());
    }

    void invalidServerTextsAreRefusedBeforeAnythingIsStored_data()
    {
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<QString>("pop3");
        QTest::newRow("port beyond 65535") << "smtp.skole.test:70000"
                                           << "pop.skole.test";
        QTest::newRow("a POP3 scheme for SMTP") << "pop3s://smtp.skole.test"
                                                << "pop.skole.test";
        QTest::newRow("an SMTP scheme for POP3") << "smtp.skole.test"
                                                 << "smtps://pop.skole.test";
        QTest::newRow("no host") << "smtps://"
                                 << "pop.skole.test";
        QTest::newRow("letters no host name holds")
            << QString::fromUtf8("post.bæøå.test") << "pop.skole.test";
    }

    void invalidServerTextsAreRefusedBeforeAnythingIsStored()
    {
        QFETCH(QString, smtp);
        QFETCH(QString, pop3);
        CInstallation install;
        install.SetDefaults("old-smtp", "old-pop");
        const QByteArray configuration = install.ConfigurationBytes();

        CServerDlg dialog(nullptr, install.stores, true, nullptr);
        dialog.show();
        // The forms are shown under the fields.
        auto* hint = dialog.findChild<QLabel*>("serverHint");
        QVERIFY(hint != nullptr && hint->isVisible());
        QVERIFY(hint->text().contains("smtp.eksempel.no:587"));
        TypeInto(Edit(dialog, "smtpServer"), smtp);
        TypeInto(Edit(dialog, "pop3Server"), pop3);
        Click(Button(dialog, "ok"));

        QVERIFY(dialog.isVisible());
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(install.prompts.told[0].startsWith("Ugyldig tjeneradresse"),
                 qPrintable(install.prompts.told[0]));
        QCOMPARE(install.ConfigurationBytes(), configuration);
        QCOMPARE(install.stores.session.GetSmtpServer(), std::string("old-smtp"));
    }

    void perUserModeStartsFromTheDefaults_data()
    {
        QTest::addColumn<QString>("ownSmtp");
        QTest::addColumn<QString>("ownPop3");
        QTest::addColumn<QString>("shownSmtp");
        QTest::addColumn<QString>("shownPop3");
        QTest::newRow("no own servers") << ""
                                        << ""
                                        << "def-smtp"
                                        << "def-pop";
        QTest::newRow("own SMTP only") << "own-smtp"
                                       << ""
                                       << "own-smtp"
                                       << "def-pop";
        QTest::newRow("both own") << "own-smtp"
                                  << "own-pop"
                                  << "own-smtp"
                                  << "own-pop";
    }

    void perUserModeStartsFromTheDefaults()
    {
        QFETCH(QString, ownSmtp);
        QFETCH(QString, ownPop3);
        QFETCH(QString, shownSmtp);
        QFETCH(QString, shownPop3);
        CInstallation install;
        install.SetDefaults("def-smtp", "def-pop");
        CUser* user = install.AddUser("Kari", true);
        user->SetSmtpServer(ownSmtp.toStdString());
        user->SetPop3Server(ownPop3.toStdString());
        install.stores.users.Save();
        const QByteArray configuration = install.ConfigurationBytes();

        CServerDlg dialog(nullptr, install.stores, false, user);
        dialog.show();
        QCOMPARE(Edit(dialog, "smtpServer")->text(), shownSmtp);
        QCOMPARE(Edit(dialog, "pop3Server")->text(), shownPop3);
        Click(Button(dialog, "ok"));

        // OK stores what was shown in the user: the defaults become his or her own.
        const QJsonObject saved = install.DumpUser("Kari");
        QCOMPARE(saved.value("smtpServer").toString(), shownSmtp);
        QCOMPARE(saved.value("pop3Server").toString(), shownPop3);
        QCOMPARE(install.ConfigurationBytes(), configuration);
    }

    void cancelStoresNothing_data()
    {
        QTest::addColumn<bool>("defaultMode");
        QTest::newRow("defaults") << true;
        QTest::newRow("one user") << false;
    }

    void cancelStoresNothing()
    {
        QFETCH(bool, defaultMode);
        CInstallation install;
        install.SetDefaults("def-smtp", "def-pop");
        CUser* user = install.AddUser("Kari", true);
        const QByteArray users = install.UserListBytes();
        const QByteArray configuration = install.ConfigurationBytes();

        CServerDlg dialog(nullptr, install.stores, defaultMode, defaultMode ? nullptr : user);
        dialog.show();
        TypeInto(Edit(dialog, "smtpServer"), "changed");
        Click(Button(dialog, "cancel"));

        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(install.UserListBytes(), users);
        QCOMPARE(install.ConfigurationBytes(), configuration);
        QCOMPARE(install.stores.session.GetSmtpServer(), std::string("def-smtp"));
        QCOMPARE(user->GetSmtpServer(), std::string());
    }

    void aUserNotYetInTheListIsNotSaved()
    {
        CInstallation install;
        install.SetDefaults("def-smtp", "def-pop");
        install.AddUser("Kari", true);
        const QByteArray users = install.UserListBytes();
        CUser newUser; // as the wizard holds it before Finish

        CServerDlg dialog(nullptr, install.stores, false, &newUser);
        dialog.show();
        TypeInto(Edit(dialog, "pop3Server"), "pop.hjemme.test");
        Click(Button(dialog, "ok"));

        QCOMPARE(newUser.GetSmtpServer(), std::string("def-smtp"));
        QCOMPARE(newUser.GetPop3Server(), std::string("pop.hjemme.test"));
        QCOMPARE(install.UserListBytes(), users);
    }

    void badServerTextKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("line break") << "smtp.skole.test\npop"
                                    << "linjeskift";
        QTest::newRow("character the files cannot hold")
            << QString::fromUtf8("smtp.\u0142odz.test") << "ikke kan lagre";
    }

    void badServerTextKeepsTheDialogOpen()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        CInstallation install;
        install.SetDefaults("def-smtp", "def-pop");
        const QByteArray configuration = install.ConfigurationBytes();

        CServerDlg dialog(nullptr, install.stores, true, nullptr);
        dialog.show();
        Edit(dialog, "smtpServer")->setText(text); // pasted
        Click(Button(dialog, "ok"));

        QVERIFY(dialog.isVisible());
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(install.prompts.told.first().contains(message), qPrintable(install.prompts.told.first()));
        QVERIFY(install.prompts.told.first().contains("SMTP server"));
        QCOMPARE(install.ConfigurationBytes(), configuration);
        QCOMPARE(install.stores.session.GetSmtpServer(), std::string("def-smtp"));
    }

    void aFailedSaveIsToldAndTheDialogStaysOpen()
    {
        CInstallation install;
        // A folder where the configuration file should be: no file can replace it.
        QVERIFY(QFile::remove(install.FilePath("configuration.vimlo")));
        QVERIFY(QDir(install.Folder()).mkdir("configuration.vimlo"));
        CServerDlg dialog(nullptr, install.stores, true, nullptr);
        dialog.show();
        TypeInto(Edit(dialog, "smtpServer"), "smtp.skole.test");
        Click(Button(dialog, "ok"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(install.prompts.told.first().startsWith("Endringene kunne ikke lagres"),
                 qPrintable(install.prompts.told.first()));
        install.CheckOnDiskAgainst(nullptr);
    }
};

QTEST_MAIN(ServerDlgTest)
#include "ServerDlgTest.moc"
