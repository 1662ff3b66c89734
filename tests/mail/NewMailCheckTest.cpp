// The new-mail check against the real Postfix-and-Dovecot Maildirs, by POP3
// and IMAP: a friend's letter that waits counts, a stranger's does not, a
// letter stored here counts once (unread, not again on the server), reading
// it takes it off the count, and the check leaves the server as it was:
// nothing taken, deleted or marked \Seen. A server that cannot be reached
// counts nothing and says nothing.

#include "mail/NewMailCheck.h"
#include "mail/MailProviders.h"
#include "mail/MakeNewMailJob.h"
#include "mail/MakeReceiveJob.h"
#include "mail/WaitingOnServer.h"
#include "mail/WorkerThread.h"
#include "model/Stores.h"
#include "platform/settings/HeldMailSetting.h"
#include "platform/settings/MailAccountSettings.h"

#include "common/MailServerInfo.h"
#include "common/Maildir.h"
#include "common/TestConfigFolder.h"
#include "mail/ReceiveRun.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace
{

// A letter from `from`, numbered so that each file and Message-ID differs.
QByteArray Letter(const QString& from, int n)
{
    return QStringLiteral("From: %1\r\nTo: <bjorn@vimlo.test>\r\nSubject: Vimlo mail\r\n"
                          "Date: Mon, 1 Jan 2024 10:0%2:00 +0000\r\nMessage-ID: <check%2@vimlo.test>\r\n\r\n"
                          "VIMLO: sol %2\r\n")
        .arg(from)
        .arg(n)
        .toLatin1();
}

// Letter n as the server keeps it: "unread", "seen", or "" when it is not there.
QString LetterState(const QString& maildir, int n)
{
    const QByteArray id = QStringLiteral("<check%1@vimlo.test>").arg(n).toLatin1();
    for (const char* sub : {"/new", "/cur"})
        for (const QString& name : QDir(maildir + sub).entryList(QDir::Files))
        {
            QFile file(maildir + sub + "/" + name);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(id))
                return name.section(":2,", 1).contains('S') ? "seen" : "unread";
        }
    return {};
}

// Bjørn, a child of this machine on `server`, with his friend Anna; Carl
// has a profile here but is not his friend.
CUser* AddFamily(CStores& stores, const std::string& server, const std::string& password)
{
    const auto add = [&](const std::string& name, const std::string& email, bool local)
    {
        auto user = std::make_unique<CUser>();
        user->SetName(name);
        user->SetEmail(email);
        user->SetLanguage("Norsk");
        user->SetLocal(local, 0);
        return stores.users.Add(std::move(user));
    };
    CUser* anna = add("Anna", "anna@vimlo.test", false);
    add("Carl", "carl@vimlo.test", false);
    CUser* bjorn = add("Bj\xf8rn", "bjorn@vimlo.test", true);
    bjorn->SetLogin("bjorn");
    bjorn->SetPassword(password);
    bjorn->SetPop3Server(server);
    bjorn->AddFriend(anna->GetId(), anna->GetName());
    return bjorn;
}

// One check as the window thread runs it: the job made from the stores, the
// worker on its thread, the result taken into `waiting`. False when no
// result came.
bool RunCheck(const CStores& stores, CWaitingOnServer& waiting, NewMailResult* raw = nullptr)
{
    const NewMailJob job = MakeNewMailJob(stores, platform::SocketLimits());
    CWorkerThread<CNewMailChannel> thread;
    thread.Start(NewMailCheckProc, job, std::make_shared<CNewMailChannel>([](int) {}));
    CNewMailChannel* channel = thread.GetChannel();
    if (!channel->WaitForResultOrEnd(CNewMailChannel::Clock::now() + 1min))
        return false;
    std::optional<NewMailResult> result = channel->TakeResult();
    thread.Join();
    if (!result)
        return false;
    waiting.Take(job, *result);
    if (raw != nullptr)
        *raw = *result;
    return true;
}

} // namespace

class NewMailCheckTest : public QObject
{
    Q_OBJECT

  private slots:
    void countsOnTheRealServer_data();
    void countsOnTheRealServer();
    void unreachableServerCountsNothing();
    void eachAccountOnce();
};

// Each row: how the child's receiving server is written, and the adult's
// choice for the account.
void NewMailCheckTest::countsOnTheRealServer_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("portKey");
    QTest::addColumn<bool>("keepOnServer");
    QTest::addColumn<bool>("move");
    QTest::newRow("POP3") << ""
                          << "POP3_PORT" << false << false;
    QTest::newRow("POP3, kept on the server") << ""
                                              << "POP3_PORT" << true << false;
    QTest::newRow("imaps://") << "imaps"
                              << "IMAPS_PORT" << false << false;
    QTest::newRow("imap+starttls://") << "imap+starttls"
                                      << "IMAP_PORT" << false << false;
    QTest::newRow("imaps://, moved into Vimlo") << "imaps"
                                                << "IMAPS_PORT" << false << true;
}

void NewMailCheckTest::countsOnTheRealServer()
{
    QFETCH(QString, scheme);
    QFETCH(QString, portKey);
    QFETCH(bool, keepOnServer);
    QFETCH(bool, move);

    QString missing;
    const std::optional<MailServerInfo> info = ReadyMailServers({portKey}, missing);
    QVERIFY2(info, qPrintable(missing));
    QVERIFY(RunMailServerScript({"reset"}));
    const QString maildir = info->Value("MAILDIR_BASE") + "/bjorn";

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const TestConfigFolder config(dir.path() + "/config");
    platform::SaveHoldStrangers(platform::HeldMailSettingPath(), true);
    const std::string folder = dir.path().toStdString() + "/";
    const std::string server = scheme.isEmpty()
                                   ? ("127.0.0.1:" + info->Value(portKey)).toStdString()
                                   : (scheme + "://127.0.0.1:" + info->Value(portKey)).toStdString();
    platform::MailAccountChoice choice;
    choice.keepOnServer = keepOnServer;
    choice.moveToVimloFolder = move;
    platform::SaveMailAccountChoice(platform::MailAccountSettingsPath(), MailAccountKey("bjorn", server),
                                    choice);

    CStores stores;
    UseFolder(stores, folder);
    CUser* bjorn = AddFamily(stores, server, info->passwords.value("bjorn").toStdString());

    // Anna's letter counts; a stranger's and Carl's (no friend) wait for an adult.
    QVERIFY(DeliverToMaildir(maildir, Letter("Anna <anna@vimlo.test>", 1), "check", 1));
    QVERIFY(DeliverToMaildir(maildir, Letter("someone@elsewhere.test", 2), "check", 2));
    QVERIFY(DeliverToMaildir(maildir, Letter("carl@vimlo.test", 3), "check", 3));
    CWaitingOnServer waiting;
    NewMailResult raw;
    QVERIFY(RunCheck(stores, waiting, &raw));
    QCOMPARE(raw.size(), std::size_t(1));
    QVERIFY(raw[0].reached);
    QCOMPARE(raw[0].senders.size(), std::size_t(3));
    QCOMPARE(waiting.Count(stores, *bjorn), 1);
    // Nothing was taken, deleted or marked.
    int seen = -1;
    QCOMPARE(MaildirCount(maildir, &seen), 3);
    QCOMPARE(seen, 0);
    QCOMPARE(stores.mailbox.GetCount(), 0);

    // Fetched: Anna's letter is here, unread, and not counted again from the server.
    stores.session.SetCurrentUser(bjorn);
    QList<int> posted;
    QStringList shown;
    QCOMPARE(RunFetch(stores, MakeReceiveJob(stores, platform::SocketLimits()), posted, shown), 0);
    QCOMPARE(stores.mailbox.GetCount(), 1);
    QCOMPARE(stores.held.GetCount(), 2);
    QVERIFY(RunCheck(stores, waiting));
    QCOMPARE(waiting.Count(stores, *bjorn), 1);

    // Another from Anna, still on the server: two; the first one read: one.
    QVERIFY(DeliverToMaildir(maildir, Letter("anna@vimlo.test", 4), "check", 4));
    QVERIFY(RunCheck(stores, waiting));
    QCOMPARE(waiting.Count(stores, *bjorn), 2);
    stores.mailbox.GetAt(0)->SetRead(true);
    QCOMPARE(waiting.Count(stores, *bjorn), 1);
    // The new letter is still in INBOX, unmarked, beside what the fetch left there.
    const bool leftThere = keepOnServer || (!scheme.isEmpty() && !move);
    QCOMPARE(MaildirCount(maildir, &seen), leftThere ? 4 : 1);
    QCOMPARE(LetterState(maildir, 4), QString("unread"));
    QVERIFY(RunMailServerScript({"reset"}));
}

// A port that refuses, and one that accepts and says nothing: the account
// is not counted, and nobody is asked anything.
void NewMailCheckTest::unreachableServerCountsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const TestConfigFolder config(dir.path() + "/config");
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    quint16 refusedPort = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        refusedPort = closed.serverPort();
    }
    for (const std::string& server :
         {"127.0.0.1:" + std::to_string(refusedPort), "imaps://127.0.0.1:" + std::to_string(refusedPort),
          "127.0.0.1:" + std::to_string(silent.serverPort())})
    {
        CStores stores;
        UseFolder(stores, dir.path().toStdString() + "/");
        CUser* bjorn = AddFamily(stores, server, "bjorn-pass");
        // One unread letter here still counts.
        auto email = std::make_unique<CEmail>();
        email->SetTo("bjorn@vimlo.test");
        email->SetFrom("anna@vimlo.test");
        stores.mailbox.Add(std::move(email));
        NewMailJob job = MakeNewMailJob(stores, platform::SocketLimits());
        job.limits.stepWithoutProgress = 300ms;
        job.limits.operation = 300ms;
        CWorkerThread<CNewMailChannel> thread;
        thread.Start(NewMailCheckProc, job, std::make_shared<CNewMailChannel>([](int) {}));
        QVERIFY(thread.GetChannel()->WaitForResultOrEnd(CNewMailChannel::Clock::now() + 30s));
        std::optional<NewMailResult> result = thread.GetChannel()->TakeResult();
        thread.Join();
        QVERIFY(result);
        QCOMPARE(result->size(), std::size_t(1));
        QVERIFY(!(*result)[0].reached);
        CWaitingOnServer waiting;
        waiting.Take(job, *result);
        QVERIFY(waiting.IsEmpty());
        QCOMPARE(waiting.Count(stores, *bjorn), 1);
    }
}

// Two children on the default server with one login, and one on a server of
// her own: two accounts, each asked once.
void NewMailCheckTest::eachAccountOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const TestConfigFolder config(dir.path() + "/config");
    CStores stores;
    UseFolder(stores, dir.path().toStdString() + "/");
    stores.session.SetPop3Server("pop.vimlo.test");
    const auto child = [&](const std::string& name, const std::string& login, const std::string& server)
    {
        auto user = std::make_unique<CUser>();
        user->SetName(name);
        user->SetEmail(login + "@vimlo.test");
        user->SetLogin(login);
        user->SetPop3Server(server);
        user->SetLocal(true, 0);
        stores.users.Add(std::move(user));
    };
    child("Anna", "family", "");
    child("Bj\xf8rn", "family", "");
    child("Carl", "carl", "imaps://imap.vimlo.test");
    auto adult = std::make_unique<CUser>();
    adult->SetName("Mormor");
    adult->SetLogin("mormor");
    adult->SetLocal(false, 0);
    stores.users.Add(std::move(adult));

    const NewMailJob job = MakeNewMailJob(stores, platform::SocketLimits());
    QCOMPARE(job.accounts.size(), std::size_t(2));
    QCOMPARE(job.accounts[0].server, std::string("pop.vimlo.test"));
    QCOMPARE(job.accounts[0].login, std::string("family"));
    QCOMPARE(job.accounts[1].server, std::string("imaps://imap.vimlo.test"));
    QCOMPARE(job.accounts[1].login, std::string("carl"));
}

QTEST_GUILESS_MAIN(NewMailCheckTest)
#include "NewMailCheckTest.moc"
