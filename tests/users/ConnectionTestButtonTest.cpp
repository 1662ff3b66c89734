// "Test tilkoblingen" as an adult uses it, on the wizard's account page and
// in one user's mail-server dialog, against the real Postfix and Dovecot:
// a right password is told as working, a wrong one as a refused login, and
// the lines stay on the page. Against servers that say nothing the dialog
// stays responsive, and closing it stops the test at once.

#include "UserTestKit.h"
#include "common/MailServerInfo.h"
#include "mail/ScriptedServer.h"
#include "users/NewUserWizard.h"
#include "users/ServerDlg.h"
#include "users/UserEditDlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using users::CNewUserWizard;
using users::CServerDlg;

namespace
{

const QString kRunning = QStringLiteral("Tester tilkoblingen ...");
const QString kWorks = QStringLiteral("virker, innlogget over TLS.");
const QString kRefused = QStringLiteral("virker ikke. Serveren avviste brukernavnet eller passordet.");

// Waits until the test on `surface` has told its lines.
QString TestLines(QWidget* surface)
{
    auto* result = surface->findChild<QPlainTextEdit*>("connectionTestResult");
    auto* button = surface->findChild<QPushButton*>("testConnection");
    if (result == nullptr || button == nullptr)
        return QStringLiteral("no test on the page");
    if (!QTest::qWaitFor([&] { return button->isEnabled() && result->toPlainText() != kRunning; }, 20000))
        return QStringLiteral("the test did not end");
    return result->toPlainText();
}

} // namespace

class ConnectionTestButtonTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase()
    {
        QString missing;
        const std::optional<MailServerInfo> info =
            ReadyMailServers({"POP3_PORT", "IMAPS_PORT", "SUBMISSION_PORT", "SMTPS_PORT"}, missing);
        QVERIFY2(info, qPrintable(missing));
        m_info = *info;
    }

    void wizardTellsWhatWorks_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("receivingLine");
        QTest::addColumn<QString>("sendingLine");
        QTest::newRow("the right password") << "anna-pass"
                                            << "Mottak (POP3): " + kWorks << "Sending (SMTP): " + kWorks;
        QTest::newRow("a wrong password") << "not-the-password"
                                          << "Mottak (POP3): " + kRefused
                                          << "Sending (SMTP): virker ikke, av samme grunn. (Invalid "
                                             "username/password combination)";
    }

    void wizardTellsWhatWorks()
    {
        QFETCH(QString, password);
        QFETCH(QString, receivingLine);
        QFETCH(QString, sendingLine);
        CInstallation install;
        install.SetDefaults(
            QStringLiteral("smtp+starttls://localhost:%1").arg(m_info.Port("SUBMISSION_PORT")).toStdString(),
            QStringLiteral("pop3://localhost:%1").arg(m_info.Port("POP3_PORT")).toStdString());
        const QByteArray users = install.UserListBytes();
        CNewUserWizard wizard(nullptr, install.stores, std::make_unique<CUser>());
        wizard.show();
        TypeInto(wizard.findChild<QLineEdit*>("name"), "Anna");
        TypeInto(wizard.findChild<QLineEdit*>("email"), "anna@vimlo.test");
        for (int page = CNewUserWizard::NamePage; page < CNewUserWizard::ServerPage; ++page)
            Click(wizard.button(QWizard::NextButton));
        QCOMPARE(wizard.currentId(), int(CNewUserWizard::ServerPage));
        QWidget* page = wizard.currentPage();
        TypeInto(page->findChild<QLineEdit*>("login"), "anna");
        TypeInto(page->findChild<QLineEdit*>("password"), password);

        Click(page->findChild<QPushButton*>("testConnection"));
        const QStringList lines = TestLines(page).split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].left(receivingLine.size()), receivingLine);
        QCOMPARE(lines[1].left(sendingLine.size()), sendingLine);
        QVERIFY(!lines.join('\n').contains(password));
        QVERIFY(!lines.join('\n').contains("Internett"));
        // Told on the page: no box, and nothing stored yet.
        QCOMPARE(install.prompts.told, QStringList());
        QCOMPARE(install.prompts.unexpected, 0);
        QCOMPARE(install.UserListBytes(), users);
        QVERIFY(page->findChild<QPlainTextEdit*>("connectionTestResult")->isVisible());
    }

    // One user's dialog tests the servers as its fields show them, with the
    // user's login.
    void serverDialogTestsTheFieldsAsTyped()
    {
        CInstallation install;
        install.SetDefaults("smtp.skole.test", "pop.skole.test");
        CUser* anna = install.AddUser("Anna", true);
        anna->SetLogin("anna");
        anna->SetPassword("anna-pass");
        install.stores.users.Save();
        CServerDlg dialog(nullptr, install.stores, false, anna);
        dialog.show();
        TypeInto(dialog.findChild<QLineEdit*>("pop3Server"),
                 QStringLiteral("imaps://localhost:%1").arg(m_info.Port("IMAPS_PORT")));
        TypeInto(dialog.findChild<QLineEdit*>("smtpServer"),
                 QStringLiteral("smtps://localhost:%1").arg(m_info.Port("SMTPS_PORT")));
        Click(dialog.findChild<QPushButton*>("testConnection"));
        QCOMPARE(TestLines(&dialog), "Mottak (IMAP): " + kWorks + "\nSending (SMTP): " + kWorks);
        QVERIFY(dialog.isVisible());
        QCOMPARE(install.prompts.told, QStringList());
    }

    // In the user editor the test logs in with the login and password as
    // typed, before OK has stored them.
    void editorTestsTheAccountAsTyped()
    {
        CInstallation install;
        install.SetDefaults(
            QStringLiteral("smtps://localhost:%1").arg(m_info.Port("SMTPS_PORT")).toStdString(),
            QStringLiteral("imaps://localhost:%1").arg(m_info.Port("IMAPS_PORT")).toStdString());
        CUser* anna = install.AddUser("Anna", true);
        anna->SetLogin("anna");
        anna->SetPassword("an-old-password");
        install.stores.users.Save();
        users::CUserEditDlg editor(nullptr, install.stores, anna);
        editor.show();
        TypeInto(editor.findChild<QLineEdit*>("password"), "anna-pass");
        Click(editor.findChild<QPushButton*>("advanced"));
        auto* servers = editor.findChild<CServerDlg*>();
        QVERIFY(servers != nullptr);
        QTRY_VERIFY(servers->isVisible());
        Click(servers->findChild<QPushButton*>("testConnection"));
        QCOMPARE(TestLines(servers), "Mottak (IMAP): " + kWorks + "\nSending (SMTP): " + kWorks);
        Click(servers->findChild<QPushButton*>("cancel"));
        Click(editor.findChild<QPushButton*>("cancel"));
        QCOMPARE(anna->GetPassword(), std::string("an-old-password"));
    }

    // Servers that take the connection and never answer: the dialog goes on
    // taking keys while the test waits, and Cancel ends the test at once.
    void closingTheDialogStopsTheTestAtOnce()
    {
        ScriptedServer receiving({"W:"});
        ScriptedServer sending({"W:"});
        CInstallation install;
        CUser* anna = install.AddUser("Anna", true);
        anna->SetLogin("anna");
        anna->SetPassword("anna-pass");
        anna->SetPop3Server("pop3://127.0.0.1:" + std::to_string(receiving.Port()));
        anna->SetSmtpServer("smtp://127.0.0.1:" + std::to_string(sending.Port()));
        install.stores.users.Save();
        CServerDlg dialog(nullptr, install.stores, false, anna);
        dialog.show();
        auto* test = dialog.findChild<QPushButton*>("testConnection");
        auto* result = dialog.findChild<QPlainTextEdit*>("connectionTestResult");
        Click(test);
        QVERIFY(!test->isEnabled());
        QCOMPARE(result->toPlainText(), kRunning);
        // Responsive meanwhile.
        auto* smtp = dialog.findChild<QLineEdit*>("smtpServer");
        smtp->setFocus();
        QTest::keyClicks(smtp, "x");
        QVERIFY(smtp->text().endsWith("x"));
        QTest::qWait(300);
        QVERIFY(!test->isEnabled());

        QElapsedTimer timer;
        timer.start();
        Click(dialog.findChild<QPushButton*>("cancel"));
        QVERIFY(!dialog.isVisible());
        QVERIFY(test->isEnabled());
        // Both servers see the client hang up, long before the test's own limits.
        QCOMPARE(receiving.Finish(), QStringList());
        QCOMPARE(sending.Finish(), QStringList());
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QTest::qWait(100);
        QCOMPARE(result->toPlainText(), QString());
    }

    // The same on the wizard's page: cancelling the wizard stops the test.
    void cancellingTheWizardStopsTheTestAtOnce()
    {
        ScriptedServer receiving({"W:"});
        ScriptedServer sending({"W:"});
        CInstallation install;
        install.SetDefaults("smtp://127.0.0.1:" + std::to_string(sending.Port()),
                            "pop3://127.0.0.1:" + std::to_string(receiving.Port()));
        CNewUserWizard wizard(nullptr, install.stores, std::make_unique<CUser>());
        wizard.show();
        TypeInto(wizard.findChild<QLineEdit*>("name"), "Anna");
        TypeInto(wizard.findChild<QLineEdit*>("email"), "anna@vimlo.test");
        for (int page = CNewUserWizard::NamePage; page < CNewUserWizard::ServerPage; ++page)
            Click(wizard.button(QWizard::NextButton));
        QCOMPARE(wizard.currentId(), int(CNewUserWizard::ServerPage));
        QWidget* page = wizard.currentPage();
        TypeInto(page->findChild<QLineEdit*>("login"), "anna");
        Click(page->findChild<QPushButton*>("testConnection"));
        QTest::qWait(300);
        QCOMPARE(page->findChild<QPlainTextEdit*>("connectionTestResult")->toPlainText(), kRunning);

        QElapsedTimer timer;
        timer.start();
        Click(wizard.button(QWizard::CancelButton));
        QVERIFY(!wizard.isVisible());
        QCOMPARE(receiving.Finish(), QStringList());
        QCOMPARE(sending.Finish(), QStringList());
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

  private:
    MailServerInfo m_info;
};

QTEST_MAIN(ConnectionTestButtonTest)
#include "ConnectionTestButtonTest.moc"
