// A class list the school's computers share, read at every start: what it
// brings into each computer's own stores, a list that did not change, a bad
// or missing one, and two computers on one list.

#include "app/SharedClassList.h"
#include "model/ClassRoster.h"

#include "../users/UserTestKit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

QByteArray ClassOf(int children)
{
    QByteArray csv = "navn;adresse;spr\xc3\xa5k;brukernavn;passord;klasse\n";
    for (int i = 1; i <= children; ++i)
        csv += QStringLiteral("Barn %1;barn%1@skole.test;Norsk;barn%1;passord-%1;2B\n").arg(i).toUtf8();
    return csv;
}

int Friends(const CStores& stores, const std::string& address)
{
    for (int i = 0; i < stores.users.GetCount(); ++i)
    {
        if (stores.users.GetAt(i)->GetEmail() == address)
            return stores.users.GetAt(i)->GetFriendCount();
    }
    return -1;
}

} // namespace

class SharedClassListTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_shared{QDir::tempPath() + "/felles æøå-XXXXXX"};

    QString List() const { return m_shared.filePath("klasse 2B.csv"); }
    void WriteList(const QByteArray& bytes)
    {
        QFile file(List());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    platform::CSchoolSettings School() const
    {
        platform::CSchoolSettings school;
        school.classList = List().toStdString();
        school.friendsInClass = true;
        return school;
    }

  private slots:
    // A new child appears at the next start, a changed one is brought up to
    // date, nobody twice; the same list again changes nothing.
    void theListBringsNewAndChangedChildren()
    {
        CInstallation install;
        WriteList(ClassOf(3));
        app::SharedListResult read = app::ReadSharedClassList(install.stores, School(), 1);
        QCOMPARE(int(read.outcome), int(app::SharedListOutcome::Imported));
        QVERIFY(read.usersChanged);
        QCOMPARE(install.stores.users.GetCount(), 3);
        QCOMPARE(Friends(install.stores, "barn1@skole.test"), 2);

        const QByteArray userList = install.UserListBytes();
        read = app::ReadSharedClassList(install.stores, School(), 2);
        QCOMPARE(int(read.outcome), int(app::SharedListOutcome::Unchanged));
        QCOMPARE(install.UserListBytes(), userList);

        QByteArray changed = ClassOf(4);
        changed.replace("Barn 2;", "Barna 2;");
        WriteList(changed);
        read = app::ReadSharedClassList(install.stores, School(), 3);
        QCOMPARE(int(read.outcome), int(app::SharedListOutcome::Imported));
        QCOMPARE(install.stores.users.GetCount(), 4);
        QCOMPARE(Friends(install.stores, "barn4@skole.test"), 3);
        QCOMPARE(Friends(install.stores, "barn1@skole.test"), 3);
        // What a read changed is in the adult's list.
        const int messages = install.stores.adultMessages.GetCount();
        QVERIFY(messages >= 2);
        const QString told =
            QString::fromLatin1(install.stores.adultMessages.GetAt(messages - 1).text.c_str());
        QVERIFY(told.contains("klasse 2B.csv"));
        // A shared list must stay: no advice to delete it.
        QVERIFY(told.contains("la den bare ligge"));
        QVERIFY(!told.contains("Slett"));
        // What is on disk is what the stores hold (checked by the fixture), and a restart sees it.
        QCOMPARE(install.Reload()->users.GetCount(), 4);
    }

    // A list with a bad row imports nothing and is told once, not at every start.
    void aBadListImportsNothingAndIsToldOnce()
    {
        CInstallation install;
        QByteArray bad = ClassOf(3);
        bad += "Uten adresse;;Norsk;x;y;2B\n";
        WriteList(bad);
        QCOMPARE(int(app::ReadSharedClassList(install.stores, School(), 1).outcome),
                 int(app::SharedListOutcome::Refused));
        QCOMPARE(install.stores.users.GetCount(), 0);
        QCOMPARE(install.stores.adultMessages.GetCount(), 1);
        QVERIFY(QString::fromLatin1(install.stores.adultMessages.GetAt(0).text.c_str()).contains("Linje 5"));
        QCOMPARE(int(app::ReadSharedClassList(install.stores, School(), 2).outcome),
                 int(app::SharedListOutcome::Unchanged));
        QCOMPARE(install.stores.adultMessages.GetCount(), 1);
    }

    // A list the shared disk does not give is tried again at the next start.
    void aMissingListIsToldAndTriedAgain()
    {
        CInstallation install;
        QFile::remove(List());
        QCOMPARE(int(app::ReadSharedClassList(install.stores, School(), 1).outcome),
                 int(app::SharedListOutcome::Unreadable));
        QCOMPARE(install.stores.adultMessages.GetCount(), 1);
        WriteList(ClassOf(2));
        QCOMPARE(int(app::ReadSharedClassList(install.stores, School(), 2).outcome),
                 int(app::SharedListOutcome::Imported));
        QCOMPARE(install.stores.users.GetCount(), 2);
        // No list named: nothing read, nothing told.
        QCOMPARE(int(app::ReadSharedClassList(install.stores, platform::CSchoolSettings(), 3).outcome),
                 int(app::SharedListOutcome::None));
    }

    // Two computers, each with its own data folder, on one list: both get the
    // class, each with the passwords sealed in its own user list.
    void twoComputersOnOneList()
    {
        WriteList(ClassOf(5));
        CInstallation first;
        CInstallation second;
        QCOMPARE(int(app::ReadSharedClassList(first.stores, School(), 1).outcome),
                 int(app::SharedListOutcome::Imported));
        QCOMPARE(int(app::ReadSharedClassList(second.stores, School(), 1).outcome),
                 int(app::SharedListOutcome::Imported));
        for (CInstallation* computer : {&first, &second})
        {
            QCOMPARE(computer->stores.users.GetCount(), 5);
            QCOMPARE(Friends(computer->stores, "barn5@skole.test"), 4);
            QVERIFY(!computer->UserListBytes().contains("passord-1"));
        }
    }
};

QTEST_MAIN(SharedClassListTest)
#include "SharedClassListTest.moc"
