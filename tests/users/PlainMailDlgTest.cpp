// The adult's choice of recipients who get the line of words alone, made from
// the user set-up dialog and kept in the configuration folder.

#include "users/PlainMailDlg.h"
#include "UserTestKit.h"
#include "platform/settings/PlainMailList.h"
#include "users/UserSetupDlg.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using users::CUserSetupDlg;

namespace
{

users::CPlainMailDlg* OpenFromSetup(CUserSetupDlg& setup)
{
    Click(setup.findChild<QPushButton*>("plainMail"));
    auto* dialog = setup.findChild<users::CPlainMailDlg*>();
    if (dialog != nullptr && !QTest::qWaitFor([dialog] { return dialog->isVisible(); }))
        return nullptr;
    return dialog;
}

// Ticks or unticks a row by clicking its check box, as the adult does.
void ClickCheck(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
}

} // namespace

class PlainMailDlgTest : public QObject
{
    Q_OBJECT

  private slots:
    // Each row: the rows the adult clicks, the button, and the file after it.
    void chosenInTheSetupDialog_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::newRow("one ticked") << QList<int>{1} << "ok" << QByteArray("per@example.org\n");
        QTest::newRow("both, in order of address")
            << QList<int>{1, 0} << "ok" << QByteArray("ola@example.org\nper@example.org\n");
        QTest::newRow("ticked and unticked again") << QList<int>{0, 0} << "ok" << QByteArray("");
        QTest::newRow("cancelled") << QList<int>{0} << "cancel" << QByteArray();
    }

    void chosenInTheSetupDialog()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, button);
        QFETCH(QByteArray, file);
        CInstallation install;
        install.AddUser("Ola", true)->SetEmail("ola@example.org");
        install.AddUser("Per", false)->SetEmail("Per@Example.org");
        install.AddUser("Uten adresse", true)->SetEmail("");
        install.stores.users.Save();
        CUserSetupDlg setup(nullptr, install.stores, install.access);
        setup.show();
        users::CPlainMailDlg* dialog = OpenFromSetup(setup);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QString("Bildepost"));
        auto* list = dialog->findChild<QListWidget*>("recipients");
        // Users without an address cannot be written to.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("Ola <ola@example.org>"));
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        for (const int row : clicks)
            ClickCheck(list, row);
        Click(dialog->findChild<QPushButton*>(button));
        QTRY_VERIFY(setup.findChild<users::CPlainMailDlg*>() == nullptr);

        QFile written(install.Folder() + "config/vimlo/plain-mail.conf");
        QCOMPARE(written.exists(), !file.isNull());
        if (!file.isNull())
        {
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), file);
        }
        // What the send screen asks, whatever the address's case.
        const std::string path = platform::PlainMailListPath();
        QCOMPARE(platform::IsPlainMailRecipient(path, "PER@example.org"), file.contains("per@"));
        QCOMPARE(platform::IsPlainMailRecipient(path, "ola@example.org"), file.contains("ola@"));

        // The next time, the dialog shows the choice.
        dialog = OpenFromSetup(setup);
        list = dialog->findChild<QListWidget*>("recipients");
        QCOMPARE(list->item(1)->checkState(), file.contains("per@") ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(list->item(0)->checkState(), file.contains("ola@") ? Qt::Checked : Qt::Unchecked);
        Click(dialog->findChild<QPushButton*>("cancel"));
        QCOMPARE(install.prompts.unexpected, 0);
    }

    void addressesOfOtherUsersStay()
    {
        CInstallation install;
        install.AddUser("Ola", true)->SetEmail("ola@example.org");
        install.stores.users.Save();
        platform::SavePlainMailList(platform::PlainMailListPath(), {"gone@example.org"});
        users::CPlainMailDlg dialog(nullptr, install.stores);
        dialog.show();
        auto* list = dialog.findChild<QListWidget*>("recipients");
        ClickCheck(list, 0);
        Click(dialog.findChild<QPushButton*>("ok"));
        QCOMPARE(platform::LoadPlainMailList(platform::PlainMailListPath()),
                 (std::set<std::string>{"gone@example.org", "ola@example.org"}));
    }
};

QTEST_MAIN(PlainMailDlgTest)
#include "PlainMailDlgTest.moc"
