// The new-mail marks in the main window, with the real Dovecot behind them:
// a friend's letter that waits shows on the child's row of the start screen
// and on "Lese e-post" (a stranger's does not), a click on the mark picks the
// row under it, and once the child has read the letter the mark is gone. A
// server that cannot be reached shows nothing and asks nothing, and a fetch
// started while a check waits on the server stops the check first.

#include "app/NewMailWatch.h"
#include "platform/gui/Prompts.h"
#include "screens/inbox/InboxScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "widgets/NewMailMark.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include "common/MailServerInfo.h"
#include "common/Maildir.h"
#include "common/ProgramWindow.h"
#include "common/TestConfigFolder.h"
#include "common/WindowPointer.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace
{

QByteArray Letter(const QString& from, int n)
{
    return QStringLiteral("From: %1\r\nTo: <bjorn@vimlo.test>\r\nSubject: Vimlo mail\r\n"
                          "Date: Mon, 1 Jan 2024 10:0%2:00 +0000\r\nMessage-ID: <watch%2@vimlo.test>\r\n\r\n"
                          "VIMLO: sol\r\n")
        .arg(from)
        .arg(n)
        .toLatin1();
}

} // namespace

class NewMailWatchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestConfigFolder> m_config;
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<CVimloDlg> m_dialog;
    std::unique_ptr<CNewMailWatch> m_watch;

    // Bjørn and Åse, children of this machine, each on `server` with a login
    // of their own, and Anna, Bjørn's friend; the main window on them.
    bool OpenFamily(const std::string& server, const std::string& bjornsPassword)
    {
        m_watch.reset();
        m_dialog.reset();
        m_stores.reset();
        const QString folder = m_dir.path() + "/program " + QString::number(++m_nRun);
        if (!QDir().mkpath(folder + "/Languages") || !QDir().mkpath(folder + "/Symbols") ||
            !WriteSymbolPictures(folder + "/Symbols", {"hum_a.bmp"}, 30) || !QDir::setCurrent(folder))
            return false;
        QFile language(folder + "/Languages/norsk.language");
        if (!language.open(QIODevice::WriteOnly) || language.write("Norsk\nhum_a sol\n") < 0)
            return false;
        language.close();
        {
            CStores stores;
            stores.users.SetFileName(QDir(folder).filePath("userlist.vimlo").toStdString());
            const auto add = [&](const std::string& name, const std::string& login, bool local)
            {
                auto user = std::make_unique<CUser>();
                user->SetName(name);
                user->SetEmail(login + "@vimlo.test");
                user->SetLanguage("Norsk");
                user->SetLocal(local, 0);
                user->SetLogin(login);
                user->SetPop3Server(local ? server : std::string());
                return stores.users.Add(std::move(user));
            };
            CUser* bjorn = add("Bj\xf8rn", "bjorn", true);
            bjorn->SetPassword(bjornsPassword);
            add("\xc5se", "carl", true)->SetPassword("carl-pass");
            CUser* anna = add("Anna", "anna", false);
            bjorn->AddFriend(anna->GetId(), anna->GetName());
            stores.users.Save();
        }
        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, folder + "/");
        m_watch = std::make_unique<CNewMailWatch>(*m_stores, *m_dialog);
        return ShowMainWindow(*m_dialog);
    }

    CPictureListBox* Users() const
    {
        return m_dialog->GetScreen(screens::Start)->findChild<CPictureListBox*>("users");
    }
    CNewMailMark* RowMark(const QString& name) const
    {
        return m_dialog->GetScreen(screens::Start)->findChild<CNewMailMark*>("newMail:" + name);
    }
    static QString Shown(const CNewMailMark* mark)
    {
        return mark != nullptr && mark->isVisible() ? mark->findChild<QLabel*>("newMailCount")->text()
                                                    : QString();
    }
    void ClickNext() { ClickButton(m_dialog->findChild<CPictureButton*>("next")); }
    // One check as the timer starts it, waited for.
    bool Check()
    {
        QSignalSpy checked(m_watch.get(), &CNewMailWatch::Checked);
        return m_watch->CheckNow() && checked.wait(30000);
    }

    int m_nRun = 0;

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_config = std::make_unique<TestConfigFolder>(m_dir.path() + "/config");
        CInboxScreen::SetAnimationInterval(0);
    }

    void cleanupTestCase()
    {
        m_watch.reset();
        m_dialog.reset();
        m_stores.reset();
    }

    void marksOnTheRealServer_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("portKey");
        QTest::newRow("POP3") << "pop3"
                              << "POP3_PORT";
        QTest::newRow("IMAP") << "imaps"
                              << "IMAPS_PORT";
    }

    void marksOnTheRealServer()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, portKey);
        QString missing;
        const std::optional<MailServerInfo> info = ReadyMailServers({portKey}, missing);
        QVERIFY2(info, qPrintable(missing));
        QVERIFY(RunMailServerScript({"reset"}));
        const QString maildir = info->Value("MAILDIR_BASE") + "/bjorn";
        platform::CPromptScript prompts;
        QVERIFY(OpenFamily((scheme + "://127.0.0.1:" + info->Value(portKey)).toStdString(),
                           info->passwords.value("bjorn").toStdString()));

        // Before any check no row is marked.
        QCOMPARE(Shown(RowMark("Bj\u00f8rn")), QString());
        QVERIFY(DeliverToMaildir(maildir, Letter("Anna <anna@vimlo.test>", 1), "watch", 1));
        QVERIFY(DeliverToMaildir(maildir, Letter("stranger@elsewhere.test", 2), "watch", 2));
        QVERIFY(Check());
        QCOMPARE(Shown(RowMark("Bj\u00f8rn")), QString("1"));
        QCOMPARE(Shown(RowMark("\u00c5se")), QString());
        int seen = -1;
        QCOMPARE(MaildirCount(maildir, &seen), 2);
        QCOMPARE(seen, 0);

        // A click on the mark picks Bjørn's row; the task screen marks "Lese e-post".
        CNewMailMark* mark = RowMark("Bj\u00f8rn");
        // On the row's right end, once the list has laid its rows out.
        const QRect row = Users()->visualItemRect(Users()->item(0));
        QTRY_VERIFY(mark->width() > 0);
        QCOMPARE(Users()->GetItemData(0)->m_strText, QString("Bj\u00f8rn"));
        const QLabel* count = mark->findChild<QLabel*>("newMailCount");
        const QRect onScreen(count->mapTo(Users()->viewport(), QPoint(0, 0)), count->size());
        QVERIFY(row.contains(onScreen));
        QVERIFY(onScreen.left() > row.center().x());
        // Through the window, as the pointer reaches it: the mark lets the click through.
        const QPoint onMark = count->mapTo(m_dialog.get(), count->rect().center());
        QTest::mouseClick(m_dialog->windowHandle(), Qt::LeftButton, {}, onMark);
        QVERIFY(Users()->GetCurSel() >= 0);
        QCOMPARE(Users()->GetItemData(Users()->GetCurSel())->m_strText, QString("Bj\u00f8rn"));
        ClickNext();
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Task));
        auto* task = m_dialog->GetScreen(screens::Task);
        QCOMPARE(Shown(task->findChild<CNewMailMark*>("newMail")), QString("1"));

        // He reads it: back on the start screen the mark is gone at once.
        ClickPictureRow(task->findChild<CPictureListBox*>("tasks"), "Lese e-post");
        ClickNext();
        auto* inbox = m_dialog->GetScreen(screens::Inbox);
        auto* mail = inbox->findChild<CPictureListBox*>("mailList");
        QTRY_VERIFY_WITH_TIMEOUT(mail->isVisible(), 20000);
        QCOMPARE(mail->GetCount(), 1);
        ClickPictureRow(mail, 0);
        ClickNext();
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        ClickNext();
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Start));
        QCOMPARE(Shown(RowMark("Bj\u00f8rn")), QString());
        // The next check finds nothing new: the stranger's letter waits for an adult.
        QVERIFY(Check());
        QCOMPARE(Shown(RowMark("Bj\u00f8rn")), QString());
        QCOMPARE(m_stores->held.GetCount(), 1);
        QCOMPARE(prompts.told, QStringList());
        QCOMPARE(prompts.unexpected, 0);
        QVERIFY(RunMailServerScript({"reset"}));
    }

    // A port that refuses: no mark, no box, nothing for the adult.
    void unreachableShowsNothing()
    {
        quint16 refused = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            refused = closed.serverPort();
        }
        platform::CPromptScript prompts;
        QVERIFY(OpenFamily("pop3://127.0.0.1:" + std::to_string(refused), "bjorn-pass"));
        QVERIFY(Check());
        QCOMPARE(Shown(RowMark("Bj\u00f8rn")), QString());
        QCOMPARE(Shown(RowMark("\u00c5se")), QString());
        QCOMPARE(prompts.told, QStringList());
        QCOMPARE(prompts.asked, QStringList());
        QCOMPARE(prompts.unexpected, 0);
        QCOMPARE(m_stores->adultMessages.GetCount(), 0);
    }

    // The check waits on a server that says nothing; Bjørn opens his inbox:
    // the check is stopped (its connection dropped) before the fetch starts.
    void fetchStopsTheCheck()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> connections;
        connect(&silent, &QTcpServer::newConnection, this,
                [&]
                {
                    while (QTcpSocket* socket = silent.nextPendingConnection())
                        connections << socket;
                });
        platform::CPromptScript prompts;
        QVERIFY(OpenFamily("pop3://127.0.0.1:" + std::to_string(silent.serverPort()), "bjorn-pass"));
        QVERIFY(m_watch->CheckNow());
        QTRY_COMPARE(connections.size(), 1);
        QVERIFY(m_watch->IsChecking());

        ClickPictureRow(Users(), "Bj\u00f8rn");
        ClickNext();
        auto* task = m_dialog->GetScreen(screens::Task);
        ClickPictureRow(task->findChild<CPictureListBox*>("tasks"), "Lese e-post");
        auto* inbox = static_cast<CInboxScreen*>(m_dialog->GetScreen(screens::Inbox));
        inbox->SetSocketLimits({300ms, 1s});
        ClickNext();
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
        // Stopped and joined before the inbox started its fetch.
        QVERIFY(!m_watch->IsChecking());
        QTRY_COMPARE(connections.first()->state(), QAbstractSocket::UnconnectedState);
        // None starts while the inbox is on show.
        QVERIFY(!m_watch->CheckNow());
        QVERIFY(!m_watch->IsChecking());
        // The fetch had the server to itself; it gives up on the silent server.
        QTRY_COMPARE(connections.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(inbox->findChild<CPictureListBox*>("mailList")->isVisible(), 20000);
        QVERIFY(!m_watch->IsChecking());
        // Told to the adult, not in a box.
        QCOMPARE(prompts.told, QStringList());
        QCOMPARE(m_stores->adultMessages.GetCount(), 1);
        qDeleteAll(connections);
    }
};
QTEST_MAIN(NewMailWatchTest)
#include "NewMailWatchTest.moc"
