// The adult's dialogs with the keys: Enter presses the button that has the
// focus, as in every dialog of the desktop, so tabbing to the cancel button
// and pressing Enter cancels; Enter with the focus elsewhere presses OK.

#include "UserTestKit.h"

#include "users/AccessDlg.h"
#include "users/PlainMailDlg.h"
#include "users/ServerDlg.h"
#include "users/SpeechDlg.h"
#include "users/UserEditDlg.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

class DialogKeysTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("focused"); // the button tabbed to, or "" for the first field
        QTest::addColumn<int>("result");
        for (const char* dialog :
             {"user-editor", "server", "server-defaults", "speech", "access", "plain-mail"})
        {
            QTest::addRow("%s, Enter on the cancel button", dialog)
                << dialog << "cancel" << int(QDialog::Rejected);
            QTest::addRow("%s, Enter on OK", dialog) << dialog << "ok" << int(QDialog::Accepted);
            QTest::addRow("%s, Enter in a field", dialog) << dialog << "" << int(QDialog::Accepted);
        }
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, focused);
        QFETCH(int, result);
        CInstallation install;
        install.SetDefaults("smtp.skole.test", "pop.skole.test");
        CUser* ola = install.AddUser("Ola", true);
        ola->SetEmail("ola@skole.test");
        install.stores.users.Save();
        install.CheckOnDiskAgainst(nullptr);
        std::unique_ptr<QDialog> shown;
        if (dialog == "user-editor")
            shown = std::make_unique<users::CUserEditDlg>(nullptr, install.stores, ola);
        else if (dialog == "speech")
            shown = std::make_unique<users::CSpeechDlg>(nullptr);
        else if (dialog == "access")
            shown = std::make_unique<users::CAccessDlg>(nullptr, install.access);
        else if (dialog == "plain-mail")
            shown = std::make_unique<users::CPlainMailDlg>(nullptr, install.stores);
        else
            shown = std::make_unique<users::CServerDlg>(nullptr, install.stores, dialog == "server-defaults",
                                                        dialog == "server" ? ola : nullptr);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QWidget* target = shown->focusWidget();
        if (!focused.isEmpty())
        {
            auto* button = shown->findChild<QPushButton*>(focused);
            QVERIFY(button != nullptr);
            // Tab until the button has the focus, as an adult at the keys would.
            for (int i = 0; i < 40 && QApplication::focusWidget() != button; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), button);
            target = button;
        }
        QVERIFY(target != nullptr);
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_VERIFY(!shown->isVisible());
        QCOMPARE(shown->result(), result);
    }

  private:
    QTemporaryDir m_config;
};

QTEST_MAIN(DialogKeysTest)
#include "DialogKeysTest.moc"
