// Settings the school locked, as an adult meets them in the dialogs: greyed
// out, a line saying the school set them, and nothing written over them.

#include "UserTestKit.h"
#include "common/TestConfigFolder.h"
#include "platform/settings/AdultPin.h"
#include "platform/settings/SettingsFile.h"
#include "users/AccessDlg.h"
#include "users/HeldMailDlg.h"
#include "users/PinSetupDlg.h"
#include "users/ServerDlg.h"
#include "users/SpeechDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class SchoolLockTest : public QObject
{
    Q_OBJECT

  private slots:
    void lockedSettingsCannotBeChanged_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("controls"); // greyed out when locked
        QTest::addColumn<QString>("ownFile");      // the user's file the dialog would write
        for (bool locked : {true, false})
        {
            const char* how = locked ? "locked" : "not locked";
            QTest::addRow("access, %s", how)
                << "access" << QStringList{"tapToPlace", "tremor", "scanning"} << "access.conf";
            QTest::addRow("speech, %s", how)
                << "speech" << QStringList{"speechOn", "speechRate"} << "speech.conf";
            QTest::addRow("held mail, %s", how)
                << "held-mail" << QStringList{"holdStrangers"} << "held-mail.conf";
            QTest::addRow("default servers, %s", how)
                << "server-defaults" << QStringList{"provider", "smtpServer", "pop3Server"} << "";
            QTest::addRow("PIN, %s", how)
                << "pin" << QStringList{"newPin", "repeatPin", "savePin"} << "adult-pin";
        }
    }
    void lockedSettingsCannotBeChanged()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, controls);
        QFETCH(QString, ownFile);
        const bool locked = QString(QTest::currentDataTag()).endsWith(", locked");
        CInstallation install;
        install.SetDefaults("smtp.skolen.test", "imaps://imap.skolen.test");
        QTemporaryDir system;
        const TestConfigFolder systemFolders(system.path(), TestConfigFolder::kSystemFolders);
        Write(system.filePath("vimlo/school.conf"),
              locked ? "locked=access,speech,held-mail,servers,pin\n" : "smtp=ignored.test\n");
        if (dialog == "pin")
            platform::CAdultPin(system.filePath("vimlo/adult-pin").toStdString()).Set("4321");
        const QString own = QString::fromStdString(platform::SettingsPath(ownFile.toStdString()));
        const QByteArray configuration = install.ConfigurationBytes();

        std::unique_ptr<QDialog> shown;
        if (dialog == "access")
            shown = std::make_unique<users::CAccessDlg>(nullptr, install.access);
        else if (dialog == "speech")
            shown = std::make_unique<users::CSpeechDlg>(nullptr);
        else if (dialog == "held-mail")
            shown = std::make_unique<users::CHeldMailDlg>(nullptr, install.stores);
        else if (dialog == "pin")
            shown = std::make_unique<users::CPinSetupDlg>(
                nullptr, platform::CAdultPin(platform::AdultPinReadPath()),
                platform::AdultPinReadPath() != platform::AdultPinPath());
        else
            shown = std::make_unique<users::CServerDlg>(nullptr, install.stores, true, nullptr);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

        auto* line = shown->findChild<QLabel*>("lockedBySchool");
        // The school's PIN is the school's even when not locked: the user has none.
        const bool schoolShown = locked || dialog == "pin";
        QCOMPARE(line != nullptr && line->isVisible(), schoolShown);
        if (schoolShown)
        {
            QCOMPARE(line->text(), QString("Denne innstillingen er bestemt av skolen."));
            // The whole line lies inside the dialog.
            QVERIFY(shown->rect().contains(line->geometry()));
        }
        for (const QString& name : controls)
        {
            auto* control = shown->findChild<QWidget*>(name);
            QVERIFY2(control != nullptr, qPrintable(name));
            QCOMPARE(control->isEnabled(), !schoolShown);
        }
        // A click on a greyed-out box changes nothing.
        if (auto* box = shown->findChild<QCheckBox*>(controls.first()))
        {
            const bool before = box->isChecked();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            QCOMPARE(box->isChecked(), schoolShown ? before : !before);
        }
        if (auto* ok = shown->findChild<QPushButton*>("ok"))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            shown->accept();
        if (!schoolShown)
            return;
        // Nothing of the user's own written over the school's.
        if (!ownFile.isEmpty())
            QVERIFY2(!QFile::exists(own), qPrintable(own));
        QCOMPARE(install.ConfigurationBytes(), configuration);
    }
};

QTEST_MAIN(SchoolLockTest)
#include "SchoolLockTest.moc"
