// The bin beside the mailbox: a letter thrown away leaves the mailbox file
// and lands in the bin file in the mailbox's own encoding; restoring puts it
// back where it came in, so the mailbox file is byte for byte what it was;
// emptying deletes for good. A program killed between the two saves of a
// throw or a restore loses nothing, and a save that fails changes nothing.

#include "model/MailBin.h"
#include "model/Stores.h"
#include "model/ThrowAway.h"
#include "platform/FileIo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::unique_ptr<CEmail> MakeEmail(std::uint32_t id, const std::string& from, const std::string& body)
{
    auto email = std::make_unique<CEmail>();
    email->SetId(id);
    email->SetRead(id % 2 == 0);
    email->SetTo("ola@skole.test");
    email->SetFrom(from);
    email->SetTime(1704103200 + id);
    email->SetBody(body);
    return email;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MailBinTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CStores> m_stores;

    QString Path(const char* name) const { return m_dir.filePath(name); }
    void UseFolder(CStores& stores) const
    {
        stores.session.SetFileName(Path("configuration.vimlo").toStdString());
        stores.users.SetFileName(Path("userlist.vimlo").toStdString());
        stores.mailbox.SetFileName(Path("emails.vimlo").toStdString());
    }
    // The stores as the next start reads them: a letter in both files is the mailbox's.
    std::unique_ptr<CStores> Reload() const
    {
        auto stores = std::make_unique<CStores>();
        UseFolder(*stores);
        stores->mailbox.Load();
        stores->bin.Load();
        if (stores->bin.DropFiled(stores->mailbox))
            stores->bin.Save();
        return stores;
    }
    static QList<std::uint32_t> Ids(const CMailbox& mailbox)
    {
        QList<std::uint32_t> ids;
        for (int i = 0; i < mailbox.GetCount(); ++i)
            ids << mailbox.GetAt(i)->GetId();
        return ids;
    }
    static QList<std::uint32_t> Ids(const CMailBin& bin)
    {
        QList<std::uint32_t> ids;
        for (int i = 0; i < bin.GetCount(); ++i)
            ids << bin.GetAt(i)->GetId();
        return ids;
    }

  private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const char* name :
             {"emails.vimlo", "emails.vimlo.bin", "emails.vimlo.bin.mime", "emails.vimlo.mime"})
            QFile::remove(Path(name));
        m_stores = std::make_unique<CStores>();
        UseFolder(*m_stores);
        m_stores->mailbox.AddWithReservedId(MakeEmail(10, "kari@skole.test", "VIMLO: sol "), 10);
        m_stores->mailbox.AddWithReservedId(MakeEmail(11, "per@skole.test", "VIMLO: hus bil "), 11);
        m_stores->mailbox.AddWithReservedId(MakeEmail(12, "kari@skole.test", "Hei VIMLO: eple "), 12);
        m_stores->mailbox.Save();
    }

    void cleanup()
    {
        SetBetweenBinSaves({});
        platform::FailSavesAt(platform::SaveStep::None);
        m_stores.reset();
    }

    // The bin file is what the mailbox file would be with only those letters.
    void throwingAwayMovesTheLetterIntoTheBinFile()
    {
        QVERIFY(!QFile::exists(Path("emails.vimlo.bin")));
        CStores expected;
        expected.mailbox.SetFileName(Path("expected.vimlo").toStdString());
        expected.mailbox.AddWithReservedId(MakeEmail(11, "per@skole.test", "VIMLO: hus bil "), 11);
        expected.mailbox.Save();
        expected.mailbox.Truncate(0);
        expected.mailbox.AddWithReservedId(MakeEmail(10, "kari@skole.test", "VIMLO: sol "), 10);
        expected.mailbox.AddWithReservedId(MakeEmail(12, "kari@skole.test", "Hei VIMLO: eple "), 12);
        expected.mailbox.SetFileName(Path("expected-mailbox.vimlo").toStdString());
        expected.mailbox.Save();

        QCOMPARE(ThrowAway(*m_stores, 11), std::vector<std::string>());
        QCOMPARE(Ids(m_stores->mailbox), (QList<std::uint32_t>{10, 12}));
        QCOMPARE(Ids(m_stores->bin), QList<std::uint32_t>{11});
        QCOMPARE(ReadAll(Path("emails.vimlo.bin")), ReadAll(Path("expected.vimlo")));
        QCOMPARE(ReadAll(Path("emails.vimlo")), ReadAll(Path("expected-mailbox.vimlo")));

        std::unique_ptr<CStores> reloaded = Reload();
        QCOMPARE(Ids(reloaded->mailbox), (QList<std::uint32_t>{10, 12}));
        QCOMPARE(Ids(reloaded->bin), QList<std::uint32_t>{11});
        const CEmail* binned = reloaded->bin.GetAt(0);
        QCOMPARE(binned->GetFrom(), std::string("per@skole.test"));
        QCOMPARE(binned->GetBody(), std::string("VIMLO: hus bil "));
        QCOMPARE(binned->GetTime(), std::uint32_t(1704103211));
        QVERIFY(!binned->IsRead());
        // Nothing to throw: nothing changes.
        QCOMPARE(ThrowAway(*m_stores, 99), std::vector<std::string>());
        QCOMPARE(Ids(m_stores->mailbox), (QList<std::uint32_t>{10, 12}));
    }

    // Restored in any order, the mailbox file is byte for byte what it was.
    void restoringPutsEveryLetterBackWhereItWas_data()
    {
        QTest::addColumn<QList<std::uint32_t>>("restoreOrder");
        QTest::newRow("first thrown first") << QList<std::uint32_t>{10, 12, 11};
        QTest::newRow("last thrown first") << QList<std::uint32_t>{11, 12, 10};
    }
    void restoringPutsEveryLetterBackWhereItWas()
    {
        QFETCH(QList<std::uint32_t>, restoreOrder);
        const QByteArray before = ReadAll(Path("emails.vimlo"));
        for (const std::uint32_t id : {10u, 12u, 11u})
            QCOMPARE(ThrowAway(*m_stores, id), std::vector<std::string>());
        QCOMPARE(m_stores->mailbox.GetCount(), 0);
        for (const std::uint32_t id : restoreOrder)
            QCOMPARE(RestoreFromBin(*m_stores, id), std::vector<std::string>());
        QCOMPARE(m_stores->bin.GetCount(), 0);
        QCOMPARE(ReadAll(Path("emails.vimlo")), before);
        QCOMPARE(Ids(Reload()->mailbox), (QList<std::uint32_t>{10, 11, 12}));
    }

    void emptyingDeletesForGoodAndLeavesTheMailbox()
    {
        QCOMPARE(ThrowAway(*m_stores, 10), std::vector<std::string>());
        QCOMPARE(ThrowAway(*m_stores, 12), std::vector<std::string>());
        const QByteArray mailbox = ReadAll(Path("emails.vimlo"));
        QCOMPARE(EmptyBin(*m_stores), std::vector<std::string>());
        QCOMPARE(m_stores->bin.GetCount(), 0);
        QCOMPARE(ReadAll(Path("emails.vimlo")), mailbox);
        // An empty bin is a count of nought.
        QCOMPARE(ReadAll(Path("emails.vimlo.bin")), QByteArray(4, '\0'));
        std::unique_ptr<CStores> reloaded = Reload();
        QCOMPARE(Ids(reloaded->mailbox), QList<std::uint32_t>{11});
        QCOMPARE(reloaded->bin.GetCount(), 0);
    }

    // The program killed between the two saves: the next start finds each
    // letter once, in the mailbox (a throw cut short never happened, a
    // restore cut short is done), and nothing is lost.
    void killedBetweenTheSavesLosesNothing_data()
    {
        QTest::addColumn<bool>("restoring");
        QTest::newRow("throwing away") << false;
        QTest::newRow("restoring") << true;
    }
    void killedBetweenTheSavesLosesNothing()
    {
        QFETCH(bool, restoring);
        if (restoring)
            QCOMPARE(ThrowAway(*m_stores, 11), std::vector<std::string>());
        const QByteArray mailboxBefore = ReadAll(Path("emails.vimlo"));
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0)
        {
            SetBetweenBinSaves([] { std::raise(SIGKILL); });
            if (restoring)
                RestoreFromBin(*m_stores, 11);
            else
                ThrowAway(*m_stores, 11);
            _exit(0); // not reached when the hook was called
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Killed with the first file saved and the second as it was.
        QCOMPARE(ReadAll(Path("emails.vimlo")) == mailboxBefore, !restoring);

        std::unique_ptr<CStores> reloaded = Reload();
        QCOMPARE(Ids(reloaded->mailbox), (QList<std::uint32_t>{10, 11, 12}));
        QCOMPARE(reloaded->bin.GetCount(), 0);
        // The start wrote the tidied bin, and the letter is in the mailbox file.
        QCOMPARE(Ids(Reload()->bin), QList<std::uint32_t>());
        QCOMPARE(Reload()->mailbox.FindById(11)->GetBody(), std::string("VIMLO: hus bil "));
    }

    void failingSavesChangeNothing_data()
    {
        QTest::addColumn<int>("operation"); // 0 throw, 1 restore, 2 empty
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("throwing away") << 0 << QByteArray(kNotThrownAway);
        QTest::newRow("restoring") << 1 << QByteArray(kNotRestored);
        QTest::newRow("emptying") << 2 << QByteArray(kBinNotEmptied);
    }
    void failingSavesChangeNothing()
    {
        QFETCH(int, operation);
        QFETCH(QByteArray, text);
        QCOMPARE(ThrowAway(*m_stores, 12), std::vector<std::string>());
        const QByteArray mailbox = ReadAll(Path("emails.vimlo"));
        const QByteArray bin = ReadAll(Path("emails.vimlo.bin"));
        platform::FailSavesAt(platform::SaveStep::Rename);
        const std::vector<std::string> errors = operation == 0   ? ThrowAway(*m_stores, 11)
                                                : operation == 1 ? RestoreFromBin(*m_stores, 12)
                                                                 : EmptyBin(*m_stores);
        platform::FailSavesAt(platform::SaveStep::None);
        QCOMPARE(errors.size(), std::size_t(1));
        QVERIFY2(QByteArray::fromStdString(errors[0]).startsWith(text), errors[0].c_str());
        QCOMPARE(Ids(m_stores->mailbox), (QList<std::uint32_t>{10, 11}));
        QCOMPARE(Ids(m_stores->bin), QList<std::uint32_t>{12});
        QCOMPARE(ReadAll(Path("emails.vimlo")), mailbox);
        QCOMPARE(ReadAll(Path("emails.vimlo.bin")), bin);
    }
};

QTEST_GUILESS_MAIN(MailBinTest)
#include "MailBinTest.moc"
