// Friend lists that take several names at once (Ctrl-clicks, "Velg alle")
// and ask whether the new friends should have the profile as their friend
// too, in the user editor and in the new-user wizard.

#include "UserTestKit.h"
#include "users/NewUserWizard.h"
#include "users/UserEditDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using users::CNewUserWizard;
using users::CUserEditDlg;

namespace
{

template <typename T = QWidget> T* Find(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(name);
}

// A Ctrl-click on the row, adding it to the selection.
void CtrlClickRow(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(text));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(found.first()).center());
}

QList<qint64> FriendIds(const QJsonObject& user)
{
    QList<qint64> ids;
    for (const QJsonValue& entry : user.value("friends").toArray())
        ids << entry.toObject().value("id").toInteger();
    return ids;
}

} // namespace

class FriendsBothWaysTest : public QObject
{
    Q_OBJECT

  private slots:
    // Two children picked with Ctrl: one question naming both, Yes by
    // default; OK makes each of them the profile's friend and the profile theirs.
    void severalChildrenAtOnceBothWays()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        const qint64 olaId = ola->GetId();
        const qint64 kari = install.AddUser("Kari", true)->GetId();
        install.AddUser("Mor", false);
        const qint64 per = install.AddUser("Per", true)->GetId();
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* all = Find<QListWidget>(dialog, "allUsers");
        ClickRow(all, "Kari");
        CtrlClickRow(all, "Per");
        install.prompts.AnswerNextQuestion(true);
        Click(Find<QPushButton>(dialog, "addFriend"));
        QCOMPARE(install.prompts.asked,
                 QStringList{"Skal Kari og Per også få Ola som venn, så de kan skrive til hverandre?"});
        QCOMPARE(install.prompts.askedYesByDefault, QList<bool>{true});
        QCOMPARE(Rows(Find<QListWidget>(dialog, "friends")), (QStringList{"Kari", "Per"}));
        QCOMPARE(Rows(all), QStringList{"Mor"});
        // Nothing is stored before OK, the other way round neither.
        QCOMPARE(FriendIds(install.DumpUser("Kari")), QList<qint64>{});

        Click(Find<QPushButton>(dialog, "ok"));
        QCOMPARE(FriendIds(install.DumpUser("Ola")), (QList<qint64>{kari, per}));
        QCOMPARE(FriendIds(install.DumpUser("Kari")), QList<qint64>{olaId});
        QCOMPARE(FriendIds(install.DumpUser("Per")), QList<qint64>{olaId});
        QCOMPARE(FriendIds(install.DumpUser("Mor")), QList<qint64>{});
    }

    // "Velg alle" takes everyone; with an adult among them No is the
    // default, and No leaves the others' lists alone.
    void everyoneAtOnceOneWay()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        install.AddUser("Kari", true);
        install.AddUser("Mor", false);
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Click(Find<QPushButton>(dialog, "selectAllUsers"));
        install.prompts.AnswerNextQuestion(false);
        Click(Find<QPushButton>(dialog, "addFriend"));
        QCOMPARE(install.prompts.asked,
                 QStringList{"Skal Kari og Mor også få Ola som venn, så de kan skrive til hverandre?"});
        QCOMPARE(install.prompts.askedYesByDefault, QList<bool>{false});
        QCOMPARE(Rows(Find<QListWidget>(dialog, "allUsers")), QStringList{});
        Click(Find<QPushButton>(dialog, "ok"));
        QCOMPARE(FriendIds(install.DumpUser("Ola")).size(), 2);
        QCOMPARE(FriendIds(install.DumpUser("Kari")), QList<qint64>{});
        QCOMPARE(FriendIds(install.DumpUser("Mor")), QList<qint64>{});
    }

    // A whole class is named by its first eight in the question.
    void aWholeClassIsNamedShortly()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        for (int i = 1; i <= 10; ++i)
            install.AddUser("Barn " + std::to_string(i), true);
        CUserEditDlg dialog(nullptr, install.stores, ola);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Click(Find<QPushButton>(dialog, "selectAllUsers"));
        install.prompts.AnswerNextQuestion(true);
        Click(Find<QPushButton>(dialog, "addFriend"));
        QCOMPARE(install.prompts.asked,
                 QStringList{"Skal Barn 1, Barn 2, Barn 3, Barn 4, Barn 5, Barn 6, Barn 7, "
                             "Barn 8 og 2 andre også få Ola som venn, så de kan skrive til "
                             "hverandre?"});
        Click(Find<QPushButton>(dialog, "ok"));
        QCOMPARE(FriendIds(install.DumpUser("Barn 10")), QList<qint64>{qint64(ola->GetId())});
    }

    // A friend taken away again before OK does not get the profile either,
    // nor does anyone when the editor is cancelled.
    void takenBackBeforeOk()
    {
        CInstallation install;
        CUser* ola = install.AddUser("Ola", true);
        install.AddUser("Kari", true);
        install.AddUser("Per", true);
        {
            CUserEditDlg dialog(nullptr, install.stores, ola);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            Click(Find<QPushButton>(dialog, "selectAllUsers"));
            install.prompts.AnswerNextQuestion(true);
            Click(Find<QPushButton>(dialog, "addFriend"));
            ClickRow(Find<QListWidget>(dialog, "friends"), "Kari");
            Click(Find<QPushButton>(dialog, "removeFriend"));
            Click(Find<QPushButton>(dialog, "ok"));
        }
        QCOMPARE(FriendIds(install.DumpUser("Kari")), QList<qint64>{});
        QCOMPARE(FriendIds(install.DumpUser("Per")), QList<qint64>{qint64(ola->GetId())});

        CUser* lise = install.AddUser("Lise", true);
        CUserEditDlg dialog(nullptr, install.stores, lise);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Click(Find<QPushButton>(dialog, "selectAllUsers"));
        install.prompts.AnswerNextQuestion(true);
        Click(Find<QPushButton>(dialog, "addFriend"));
        Click(Find<QPushButton>(dialog, "cancel"));
        QCOMPARE(FriendIds(install.DumpUser("Kari")), QList<qint64>{});
        QCOMPARE(FriendIds(install.DumpUser("Lise")), QList<qint64>{});
    }

    // The wizard's new child, made everyone's friend with "Velg alle" and Yes:
    // at Finish each of them has the new child as friend.
    void theWizardsNewChildBothWays()
    {
        CInstallation install;
        install.AddUser("Kari", true);
        install.AddUser("Per", true);
        CNewUserWizard wizard(nullptr, install.stores, std::make_unique<CUser>());
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        TypeInto(wizard.findChild<QWidget*>("namePage")->findChild<QWidget*>("name"), "Nils");
        TypeInto(wizard.findChild<QWidget*>("namePage")->findChild<QWidget*>("email"), "nils@skole.test");
        for (int page = 0; page < 3; ++page)
            Click(wizard.button(QWizard::NextButton));
        QCOMPARE(wizard.currentId(), int(CNewUserWizard::FriendsPage));
        QWidget* friendsPage = wizard.findChild<QWidget*>("friendsPage");
        Click(friendsPage->findChild<QPushButton*>("selectAllUsers"));
        install.prompts.AnswerNextQuestion(true);
        Click(friendsPage->findChild<QPushButton*>("addFriend"));
        QCOMPARE(install.prompts.asked,
                 QStringList{"Skal Kari og Per også få Nils som venn, så de kan skrive til hverandre?"});
        QCOMPARE(install.prompts.askedYesByDefault, QList<bool>{true});
        Click(wizard.button(QWizard::NextButton));
        install.prompts.AnswerNextQuestion(true); // no servers anywhere yet: add him all the same
        Click(wizard.button(QWizard::FinishButton));
        const qint64 nils = install.DumpUser("Nils").value("id").toInteger();
        QVERIFY(nils > 0);
        QCOMPARE(FriendIds(install.DumpUser("Nils")).size(), 2);
        QCOMPARE(FriendIds(install.DumpUser("Kari")), QList<qint64>{nils});
        QCOMPARE(FriendIds(install.DumpUser("Per")), QList<qint64>{nils});
    }
};

QTEST_MAIN(FriendsBothWaysTest)
#include "FriendsBothWaysTest.moc"
