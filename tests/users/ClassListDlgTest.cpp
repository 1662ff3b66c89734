// "Hent klasseliste..." in the user set-up, driven with real clicks: a class
// list chosen in the file dialog, its children in the user list at once and
// on disk, and a list with a bad row that changes nothing.

#include "users/ClassListDlg.h"
#include "UserTestKit.h"
#include "users/UserSetupDlg.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using users::CClassListDlg;
using users::CUserSetupDlg;

namespace
{

QString WriteList(const CInstallation& install, const QString& name, const QByteArray& csv)
{
    QFile file(install.FilePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(csv);
    return file.fileName();
}

// The class-list dialog the set-up opened, once it shows.
CClassListDlg* OpenClassList(CUserSetupDlg& setup)
{
    Click(setup.findChild<QPushButton*>("classList"));
    CClassListDlg* dialog = setup.findChild<CClassListDlg*>();
    if (dialog != nullptr && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

} // namespace

class ClassListDlgTest : public QObject
{
    Q_OBJECT

  private slots:
    void importsAClassWithFriends()
    {
        CInstallation install;
        install.AddUser("Mor", false);
        const QString list = WriteList(install, "3b.csv",
                                       "name;address;language;class\nPer;per@x.test;Norsk;3B\n"
                                       "\xc3\x85se;ase@x.test;Svenska;3B\nOla;ola@x.test;norsk;3B\n");
        CUserSetupDlg setup(nullptr, install.stores, install.access);
        setup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setup));
        CClassListDlg* dialog = OpenClassList(setup);
        QVERIFY(dialog != nullptr);
        install.prompts.ChooseNextFile(list);
        Click(dialog->findChild<QPushButton*>("findClassList"));
        QCOMPARE(install.prompts.fileDialogs, 1);
        QCOMPARE(dialog->findChild<QLineEdit*>("classListFile")->text(), list);
        QVERIFY(dialog->findChild<QCheckBox*>("friendsInClass")->isChecked());
        Click(dialog->findChild<QPushButton*>("importClassList"));

        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(
            install.prompts.told[0].startsWith("Klasselisten er hentet: 3 nye barn, 0 endret, 0 uendret, "
                                               "6 nye vennskap."),
            qPrintable(install.prompts.told[0]));
        QTRY_VERIFY(setup.findChild<CClassListDlg*>() == nullptr); // closed, and gone
        QCOMPARE(Rows(setup.findChild<QListWidget*>("users")), (QStringList{"Mor", "Ola", "Per", "Åse"}));
        const QJsonObject ase = install.DumpUser("\u00c5se");
        QCOMPARE(ase["language"].toString(), QString("Svenska"));
        QCOMPARE(ase["friends"].toArray().size(), 2);
        QCOMPARE(install.DumpUser("Mor")["friends"].toArray().size(), 0);
    }

    // Without the tick, the children come in without friends.
    void importsAClassWithoutFriends()
    {
        CInstallation install;
        const QString list =
            WriteList(install, "3b.csv",
                      "name,address,language,class\nPer,per@x.test,Norsk,3B\nOla,ola@x.test,Norsk,3B\n");
        CUserSetupDlg setup(nullptr, install.stores, install.access);
        setup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setup));
        CClassListDlg* dialog = OpenClassList(setup);
        QVERIFY(dialog != nullptr);
        TypeInto(dialog->findChild<QLineEdit*>("classListFile"), list);
        Click(dialog->findChild<QCheckBox*>("friendsInClass"));
        QVERIFY(!dialog->findChild<QCheckBox*>("friendsInClass")->isChecked());
        Click(dialog->findChild<QPushButton*>("importClassList"));
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(install.prompts.told[0].contains("2 nye barn") &&
                     install.prompts.told[0].contains("0 nye vennskap"),
                 qPrintable(install.prompts.told[0]));
        QCOMPARE(install.DumpUsers().size(), 2);
        QCOMPARE(install.DumpUser("Per")["friends"].toArray().size(), 0);
    }

    // A bad row: the adult is told its line and why, nothing is stored, and
    // the dialog stays with the list chosen, to try again once it is mended.
    void refusesAListWithABadRow()
    {
        CInstallation install;
        install.AddUser("Mor", false);
        const QByteArray before = install.UserListBytes();
        const QString list = WriteList(
            install, "feil.csv", "name,address,language\nPer,per@x.test,Norsk\nOla,ola@x.test,Klingon\n");
        CUserSetupDlg setup(nullptr, install.stores, install.access);
        setup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setup));
        CClassListDlg* dialog = OpenClassList(setup);
        QVERIFY(dialog != nullptr);
        TypeInto(dialog->findChild<QLineEdit*>("classListFile"), list);
        Click(dialog->findChild<QPushButton*>("importClassList"));
        QCOMPARE(install.prompts.told.size(), 1);
        QVERIFY2(install.prompts.told[0].contains("Linje 3: språket «Klingon» finnes ikke i Vimlo."),
                 qPrintable(install.prompts.told[0]));
        QVERIFY(dialog->isVisible());
        QCOMPARE(install.UserListBytes(), before);
        QCOMPARE(install.stores.users.GetCount(), 1);
        QVERIFY(!QFile::exists(install.FilePath("userclasses.txt")));

        // Mended, the same dialog takes it.
        WriteList(install, "feil.csv",
                  "name,address,language\nPer,per@x.test,Norsk\nOla,ola@x.test,English\n");
        Click(dialog->findChild<QPushButton*>("importClassList"));
        QCOMPARE(install.prompts.told.size(), 2);
        QVERIFY2(install.prompts.told[1].contains("2 nye barn"), qPrintable(install.prompts.told[1]));
        QCOMPARE(install.DumpUsers().size(), 3);
    }

    // No file chosen: the adult is asked for one and nothing happens.
    void asksForAFileFirst()
    {
        CInstallation install;
        CClassListDlg dialog(nullptr, install.stores);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Click(dialog.findChild<QPushButton*>("importClassList"));
        QCOMPARE(install.prompts.told, QStringList{"Velg en klasseliste først (Finn...)."});
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(ClassListDlgTest)
#include "ClassListDlgTest.moc"
