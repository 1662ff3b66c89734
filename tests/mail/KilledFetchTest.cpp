// A fetch killed at every moment its saves can be cut at: a child process
// fetches from the real Dovecot and ends itself right after the Nth rename
// that puts a saved file in place, for every N until a fetch gets through.
// After each kill, a fresh start fetches again: every message is then stored
// exactly once, none is lost, a further fetch stores nothing, and the server
// keeps or deletes the mail as the account says. POP3 deleting and keeping,
// IMAP marking and moving into "Vimlo".

#include "mail/PendingDeletions.h"
#include "mail/Pop3Client.h"
#include "mail/ReceiveThread.h"
#include "model/Stores.h"
#include "platform/FileIo.h"

#include "common/MailServerInfo.h"
#include "common/Maildir.h"
#include "mail/ReceiveRun.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace
{

// How the child tells that it was ended at the rename it was told to die at.
constexpr int kKilledExit = 77;
constexpr const char* kChildFlag = "--fetch-killed-after";
constexpr int kMessages = 10;
// More renames than one fetch makes: the loop ends long before.
constexpr int kMostRenames = 40;

int g_renamesLeft = 0;

void DieAtRename(const char* path)
{
    std::printf("renamed %s\n", path);
    std::fflush(stdout);
    if (--g_renamesLeft == 0)
        ::_exit(kKilledExit);
}

// The stores of one machine in `folder`, read as the program reads them at start.
void LoadFolder(CStores& stores, const std::string& folder)
{
    UseFolder(stores, folder);
    if (QFile::exists(QString::fromStdString(stores.session.GetFileName())))
        stores.session.Load();
    if (QFile::exists(QString::fromStdString(stores.users.GetFileName())))
        stores.users.Load();
    if (QFile::exists(QString::fromStdString(stores.mailbox.GetFileName())))
        stores.mailbox.Load();
    if (QFile::exists(QString::fromStdString(stores.held.GetFileName())))
        stores.held.Load();
}

ReceiveJob MakeJob(const std::string& folder, const std::string& server, const std::string& password,
                   bool keepOrMove, bool hold, int batch)
{
    ReceiveJob job;
    job.server = server;
    job.login = "bjorn";
    job.password = password;
    job.to = "bjorn@vimlo.test";
    job.language = "Norsk";
    job.keepOnServer = keepOrMove;
    job.moveToVimloFolder = keepOrMove;
    // Held, the mail waits for an adult in the held mail, saved before the mailbox.
    job.holdStrangers = true;
    if (!hold)
        job.friends = {"anna@vimlo.test"};
    job.pendingDeletionsFile = folder + "emails.vimlo" + kPendingDeletionsSuffix;
    job.imapMemoryFile = folder + "emails.vimlo" + kImapMemorySuffix;
    job.batchMessages = static_cast<std::size_t>(batch);
    return job;
}

// One fetch into the stores of `folder`; the boxes it shows.
QStringList Fetch(const std::string& folder, const ReceiveJob& job)
{
    CStores stores;
    LoadFolder(stores, folder);
    QList<int> posted;
    QStringList shown;
    if (RunFetch(stores, job, posted, shown) != 0)
        shown << "the worker did not return 0";
    return shown;
}

// The child: one fetch that ends the process right after rename `renames`
// (argv: flag, renames, folder, server, password, keep or move, hold,
// batch).
int RunChild(char** argv)
{
    g_renamesLeft = std::atoi(argv[2]);
    platform::CallAfterEveryRename(DieAtRename);
    const QStringList shown =
        Fetch(argv[3], MakeJob(argv[3], argv[4], argv[5], std::strcmp(argv[6], "1") == 0,
                               std::strcmp(argv[7], "1") == 0, std::atoi(argv[8])));
    platform::CallAfterEveryRename(nullptr);
    for (const QString& box : shown)
        std::fprintf(stderr, "box: %s\n", box.toLatin1().constData());
    return 0;
}

// The bodies of the e-mails on disk, in the mailbox and the held mail.
QStringList StoredBodies(const std::string& folder)
{
    CStores stores;
    LoadFolder(stores, folder);
    QStringList bodies;
    for (int i = 0; i < stores.mailbox.GetCount(); ++i)
        bodies << QString::fromStdString(stores.mailbox.GetAt(i)->GetBody()).trimmed();
    for (int i = 0; i < stores.held.GetCount(); ++i)
        bodies << QString::fromStdString(stores.held.GetAt(i)->GetBody()).trimmed();
    std::sort(bodies.begin(), bodies.end());
    return bodies;
}

QStringList ExpectedBodies()
{
    QStringList bodies;
    for (int n = 1; n <= kMessages; ++n)
        bodies << QStringLiteral("VIMLO: sol %1").arg(n, 2, 10, QChar('0'));
    std::sort(bodies.begin(), bodies.end());
    return bodies;
}

// Message n, as the fetch finds it.
QByteArray Message(int n)
{
    return QStringLiteral(
               "From: anna@vimlo.test\nTo: <bjorn@vimlo.test>\nDate: Mon, 1 Jan 2024 10:%1:00 +0000\n"
               "Message-ID: <kill%1@vimlo.test>\nSubject: Vimlo mail\n\nVIMLO: sol %1\n")
        .arg(n, 2, 10, QChar('0'))
        .toLatin1();
}

} // namespace

class KilledFetchTest : public QObject
{
    Q_OBJECT

  private slots:
    void killedAtEveryRename_data();
    void killedAtEveryRename();
};

// Each row: the server, whether the account keeps (POP3) or moves (IMAP)
// its mail, whether the mail is held for an adult, the most messages in a
// batch, and how many messages the server's inbox holds at the end.
void KilledFetchTest::killedAtEveryRename_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("portKey");
    QTest::addColumn<bool>("keepOrMove");
    QTest::addColumn<bool>("hold");
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("leftInInbox");
    QTest::newRow("POP3, deleted from the server") << "pop3"
                                                   << "POP3_PORT" << false << false << kMessages << 0;
    QTest::newRow("POP3, kept on the server") << "pop3"
                                              << "POP3_PORT" << true << false << kMessages << kMessages;
    QTest::newRow("POP3, held for an adult") << "pop3"
                                             << "POP3_PORT" << false << true << kMessages << 0;
    QTest::newRow("IMAP, marked read") << "imap+starttls"
                                       << "IMAP_PORT" << false << false << kMessages << kMessages;
    QTest::newRow("IMAP, moved into Vimlo") << "imap+starttls"
                                            << "IMAP_PORT" << true << false << kMessages << 0;
    QTest::newRow("IMAP, held for an adult") << "imap+starttls"
                                             << "IMAP_PORT" << false << true << kMessages << kMessages;
    QTest::newRow("POP3, in batches of three") << "pop3"
                                               << "POP3_PORT" << false << false << 3 << 0;
    QTest::newRow("IMAP, in batches of three") << "imap+starttls"
                                               << "IMAP_PORT" << false << false << 3 << kMessages;
}

void KilledFetchTest::killedAtEveryRename()
{
    QFETCH(QString, scheme);
    QFETCH(QString, portKey);
    QFETCH(bool, keepOrMove);
    QFETCH(bool, hold);
    QFETCH(int, batch);
    QFETCH(int, leftInInbox);

    QString missing;
    const std::optional<MailServerInfo> info = ReadyMailServers({portKey}, missing);
    QVERIFY2(info, qPrintable(missing));
    const QString maildir = info->Value("MAILDIR_BASE") + "/bjorn";
    const QString server = scheme + "://127.0.0.1:" + info->Value(portKey);
    const QString password = info->passwords.value("bjorn");

    bool mailboxRenameKilled = false;
    int kills = 0;
    for (int renames = 1; renames <= kMostRenames; ++renames)
    {
        QVERIFY(RunMailServerScript({"reset"}));
        for (int n = 1; n <= kMessages; ++n)
            QVERIFY(DeliverToMaildir(maildir, Message(n), "kill", n));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/";

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {kChildFlag, QString::number(renames), QString::fromStdString(folder), server, password,
                     keepOrMove ? "1" : "0", hold ? "1" : "0", QString::number(batch)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QByteArray renamed = child.readAllStandardOutput();
        if (child.exitCode() == 0)
        {
            // Through without a kill: every rename of a fetch has had its turn.
            QVERIFY2(child.readAllStandardError().isEmpty(), "the whole fetch showed a box");
            break;
        }
        QCOMPARE(child.exitCode(), kKilledExit);
        ++kills;
        const QList<QByteArray> lines = renamed.trimmed().split('\n');
        mailboxRenameKilled =
            mailboxRenameKilled || lines.last().endsWith(hold ? "/emails.vimlo.held" : "/emails.vimlo");

        // The program starts again and fetches: each message once.
        const ReceiveJob job =
            MakeJob(folder, server.toStdString(), password.toStdString(), keepOrMove, hold, batch);
        QCOMPARE(Fetch(folder, job), QStringList());
        QVERIFY2(StoredBodies(folder) == ExpectedBodies(),
                 qPrintable(QStringLiteral("killed after rename %1 (%2): %3")
                                .arg(renames)
                                .arg(QString::fromLatin1(lines.last()))
                                .arg(StoredBodies(folder).join(", "))));
        // The side files agree with the mailbox: nothing comes again.
        QCOMPARE(Fetch(folder, job), QStringList());
        QCOMPARE(StoredBodies(folder), ExpectedBodies());
        QCOMPARE(MaildirCount(maildir), leftInInbox);
    }
    QVERIFY2(mailboxRenameKilled, "no kill came right after the mailbox was put in place");
    QVERIFY(kills >= 3);
    QVERIFY(RunMailServerScript({"reset"}));
}

int main(int argc, char** argv)
{
    if (argc == 9 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunChild(argv);
    QCoreApplication app(argc, argv);
    KilledFetchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KilledFetchTest.moc"
