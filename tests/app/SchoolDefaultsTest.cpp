// The school's default servers reaching a run, and a school file that could
// not be read told to the adult once.

#include "app/SchoolDefaults.h"
#include "model/Stores.h"

#include <QTemporaryDir>
#include <QtTest>

class SchoolDefaultsTest : public QObject
{
    Q_OBJECT

  private slots:
    void theServersASessionGets_data()
    {
        QTest::addColumn<QString>("own"); // the session's SMTP server before
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("smtp"); // after
        QTest::newRow("a fresh user gets the school's") << "" << false << "smtp.skolen.no";
        QTest::newRow("a user's own stay") << "smtp.egen.no" << false << "smtp.egen.no";
        QTest::newRow("locked: the school's over a user's own") << "smtp.egen.no" << true << "smtp.skolen.no";
    }
    void theServersASessionGets()
    {
        QFETCH(QString, own);
        QFETCH(bool, locked);
        QFETCH(QString, smtp);
        QTemporaryDir dir;
        CStores stores;
        stores.mailbox.SetFileName(dir.filePath("emails.vimlo").toStdString());
        stores.session.SetSmtpServer(own.toStdString());
        platform::CSchoolSettings school;
        school.smtpServer = "smtp.skolen.no";
        school.pop3Server = "imaps://imap.skolen.no";
        if (locked)
            school.locked = {platform::SchoolSetting::Servers};
        app::ApplySchoolDefaults(stores, school, 1);
        QCOMPARE(QString::fromStdString(stores.session.GetSmtpServer()), smtp);
        QCOMPARE(stores.session.GetPop3Server().empty(), !own.isEmpty() && !locked);
        QCOMPARE(stores.adultMessages.GetCount(), 0);
    }

    void aProblemIsToldOnceWhileItLasts()
    {
        QTemporaryDir dir;
        CStores stores;
        stores.mailbox.SetFileName(dir.filePath("emails.vimlo").toStdString());
        platform::CSchoolSettings school;
        school.problem = "Skolens innstillinger kunne ikke leses.";
        app::ApplySchoolDefaults(stores, school, 1);
        app::ApplySchoolDefaults(stores, school, 2);
        QCOMPARE(stores.adultMessages.GetCount(), 1);
        // Kept on disk for the adult's list.
        CStores restarted;
        restarted.mailbox.SetFileName(dir.filePath("emails.vimlo").toStdString());
        restarted.adultMessages.Load();
        QCOMPARE(restarted.adultMessages.GetCount(), 1);
        QCOMPARE(restarted.adultMessages.GetAt(0).text, school.problem);
    }
};

QTEST_APPLESS_MAIN(SchoolDefaultsTest)
#include "SchoolDefaultsTest.moc"
