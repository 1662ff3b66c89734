// Mail that waits for an adult: its file beside the mailbox is written in the
// mailbox's own encoding and read back whole; a missing file holds nothing and
// is not made; a damaged one keeps what could be read and is set aside. Who
// is held: strangers, senders without an address, never a friend in any
// letter case. Letting an e-mail through makes its sender a friend (with a
// profile in the child's language if needed) and files it as new with the id
// it had; deleting removes it for good; a save that fails changes nothing.

#include "model/HeldMail.h"
#include "model/Stores.h"
#include "platform/FileIo.h"

#include "TestBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Builds an e-mail to Ola, whose address AddUser makes from his name. The id is stored as given;
// e-mails meant for AddWithReservedId are made with 0 and get their real id there.
std::unique_ptr<CEmail> MakeEmail(std::uint32_t id, const std::string& from, const std::string& body)
{
    auto email = std::make_unique<CEmail>();
    email->SetId(id);
    email->SetTo("ola@skole.test");
    email->SetFrom(from);
    email->SetTime(1704103200);
    email->SetBody(body);
    return email;
}

// Gives the bytes as they lie on disk, without line end translation, so encodings can be compared
// exactly. A file that cannot be opened gives the same empty array as an empty file; where that
// difference matters, the tests ask QFile::exists.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot with the same name and _data
// supplies rows, with init before and cleanup after every run. Each run therefore starts from the
// same three saved users, with no mailbox file and no held file. Most tests act on m_stores and
// then check a second set of stores loaded from the same folder, so that what they see is what
// reached the disk.
class HeldMailTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built anew by init and let go by cleanup; the folder m_dir is the one thing that lives
    // through all the tests.
    std::unique_ptr<CStores> m_stores;
    // Points at the user owned by m_stores->users, so it is valid only as long as those stores
    // are; init sets it again for each run.
    CUser* m_pOla = nullptr; // the child; Kari is his friend, Per is not

    QString Path(const char* name) const { return m_dir.filePath(name); }

    // Points a set of stores at the files in m_dir. The held mail gets no name of its own here,
    // because it takes the mailbox's name and adds ".held". Two stores passed through here share
    // their files: what one saves, the other can load.
    void UseFolder(CStores& stores) const
    {
        stores.session.SetFileName(Path("configuration.vimlo").toStdString());
        stores.users.SetFileName(Path("userlist.vimlo").toStdString());
        stores.mailbox.SetFileName(Path("emails.vimlo").toStdString());
    }
    // Plays a restart: new stores that know nothing but what was saved. The names must be set
    // before the loads. A damaged held file makes held.Load throw, and that exception leaves this
    // method and fails the test.
    std::unique_ptr<CStores> Reload() const
    {
        auto stores = std::make_unique<CStores>();
        UseFolder(*stores);
        stores->users.Load();
        stores->mailbox.Load();
        stores->held.Load();
        return stores;
    }
    CUser* AddUser(const std::string& name, bool local, const std::string& language = "Norsk")
    {
        auto user = std::make_unique<CUser>();
        user->SetName(name);
        user->SetEmail(name + "@skole.test");
        user->SetLanguage(language);
        user->SetLocal(local, 0);
        return m_stores->users.Add(std::move(user));
    }

  private slots:
    // Empties the folder first, because files from the previous test or row would otherwise be
    // loaded by this one. Ola must be added first: later tests find him with GetAt(0).
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
        m_stores = std::make_unique<CStores>();
        UseFolder(*m_stores);
        // Ola's language differs from AddUser's default, so a profile made for a stranger shows
        // whether it took the child's language or some other.
        m_pOla = AddUser("ola", true, "English");
        CUser* kari = AddUser("kari", false);
        AddUser("per", false);
        m_pOla->AddFriend(kari->GetId(), "");
        // The user list is on disk from the start, so tests can compare its bytes before and
        // after, and Reload finds Ola and his friend.
        m_stores->users.Save();
    }

    // Runs after a failed test too. The forced save failure stays in force until it is changed,
    // and init saves the users itself, so a setting left behind would spoil the next test.
    void cleanup()
    {
        platform::FailSavesAt(platform::SaveStep::None);
        m_stores.reset();
    }

    void theFileIsBesideTheMailboxInItsEncoding()
    {
        QCOMPARE(m_stores->held.GetFileName(), (Path("emails.vimlo") + ".held").toStdString());
        m_stores->held.Add(MakeEmail(7, "per@skole.test", "VIMLO: sol "));
        m_stores->held.Add(MakeEmail(9, "", "Hei"));
        m_stores->held.Save();

        // Byte for byte what the mailbox writes for the same e-mails.
        CStores other;
        // A separate mailbox file that gets the same two e-mails. Their ids 7 and 9 come in
        // through AddWithReservedId instead of SetId, and the bytes must still agree.
        other.mailbox.SetFileName(Path("other.vimlo").toStdString());
        other.mailbox.AddWithReservedId(MakeEmail(0, "per@skole.test", "VIMLO: sol "), 7);
        other.mailbox.AddWithReservedId(MakeEmail(0, "", "Hei"), 9);
        other.mailbox.Save();
        const QByteArray held = ReadAll(Path("emails.vimlo.held"));
        QCOMPARE(held, ReadAll(Path("other.vimlo")));
        QVERIFY(held.startsWith(QByteArray::fromHex("02000000"
                                                    "07000000"
                                                    "00"
                                                    "00000000"
                                                    "0e") +
                                "ola@skole.test"));

        std::unique_ptr<CStores> reloaded = Reload();
        QCOMPARE(reloaded->held.GetCount(), 2);
        QCOMPARE(reloaded->held.GetAt(0)->GetId(), 7u);
        QCOMPARE(reloaded->held.GetAt(0)->GetFrom(), std::string("per@skole.test"));
        QCOMPARE(reloaded->held.GetAt(1)->GetBody(), std::string("Hei"));
        // The largest of 7 and 9, so ids already taken by waiting mail can be known after a
        // restart.
        QCOMPARE(reloaded->held.GetLargestId(), 9u);
        QCOMPARE(reloaded->mailbox.GetCount(), 0);
    }

    void aMissingFileHoldsNothingAndIsNotMade()
    {
        // An exception here would fail the test, so a missing file is told apart from a damaged
        // one, which does throw.
        m_stores->held.Load();
        QCOMPARE(m_stores->held.GetCount(), 0);
        QVERIFY(!QFile::exists(Path("emails.vimlo.held")));
    }

    void aDamagedFileKeepsWhatItCouldReadAndIsSetAside()
    {
        m_stores->held.Add(MakeEmail(7, "per@skole.test", "VIMLO: sol "));
        m_stores->held.Add(MakeEmail(8, "per@skole.test", "VIMLO: hus "));
        m_stores->held.Save();
        const QByteArray whole = ReadAll(Path("emails.vimlo.held"));
        QFile file(Path("emails.vimlo.held"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Cutting three bytes off the end reaches only into the last e-mail: id 7 can still be
        // read whole, id 8 cannot, though the file was written for two.
        file.write(whole.left(whole.size() - 3));
        file.close();

        // Fresh stores, because m_stores still has both e-mails in memory.
        CStores stores;
        UseFolder(stores);
        try
        {
            stores.held.Load();
            // Reached only if Load returns normally. QFAIL records the failure and leaves the test
            // at once.
            QFAIL("a damaged file loaded without a word");
        }
        catch (const CArchiveException& damage)
        {
            const QString text = QString::fromLatin1(damage.what());
            QVERIFY2(text.contains("emails.vimlo.held") && text.contains("damaged"), qPrintable(text));
        }
        // Load throws after it has stored what it could read, so a caller that catches the
        // exception can go on with e-mail 7.
        QCOMPARE(stores.held.GetCount(), 1);
        QCOMPARE(stores.held.GetAt(0)->GetId(), 7u);
        // The damaged file is moved to a name ending in ".damaged". With the old name free, the
        // save below cannot write over those bytes.
        QVERIFY(!QFile::exists(Path("emails.vimlo.held")));
        QCOMPARE(ReadAll(Path("emails.vimlo.held.damaged")), whole.left(whole.size() - 3));
        // The next save keeps what was read; the damaged bytes stay aside.
        stores.held.Save();
        QCOMPARE(Reload()->held.GetCount(), 1);
    }

    // With holdStrangers off, a stranger who has an address gets through, but a sender without one
    // is held all the same.
    void whoIsHeld_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("holdStrangers");
        QTest::addColumn<bool>("held");
        QTest::newRow("friend") << "kari@skole.test" << true << false;
        QTest::newRow("friend in capitals") << "KARI@SKOLE.TEST" << true << false;
        QTest::newRow("friend in mixed case") << "Kari@Skole.Test" << true << false;
        QTest::newRow("known, not a friend") << "per@skole.test" << true << true;
        QTest::newRow("stranger") << "carl@vimlo.test" << true << true;
        // The child is not on his own friend list, so mail that claims to come from himself waits
        // like a stranger's.
        QTest::newRow("the child's own address") << "ola@skole.test" << true << true;
        QTest::newRow("no address") << "" << true << true;
        QTest::newRow("malformed") << "<<" << true << true;
        QTest::newRow("stranger, not holding") << "carl@vimlo.test" << false << false;
        QTest::newRow("no address, not holding") << "" << false << true;
        QTest::newRow("friend, not holding") << "kari@skole.test" << false << false;
    }

    void whoIsHeld()
    {
        QFETCH(QString, sender);
        QFETCH(bool, holdStrangers);
        QFETCH(bool, held);
        const std::vector<std::string> friends = FriendAddresses(m_stores->users, *m_pOla);
        // Just Kari: neither Ola himself nor Per, who has a profile but is no friend. The rows for
        // those two senders depend on this.
        QCOMPARE(friends, std::vector<std::string>{"kari@skole.test"});
        QCOMPARE(IsHeldSender(friends, sender.toStdString(), holdStrangers), held);
    }

    // Each row: the sender, whether a profile is made, whether he or she
    // becomes Ola's friend.
    void lettingThrough_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("newProfile");
        QTest::addColumn<bool>("befriended");
        QTest::newRow("stranger") << "carl@vimlo.test" << true << true;
        QTest::newRow("known, not a friend") << "per@skole.test" << false << true;
        // The address is matched without regard to letter case, so Per's existing profile is used
        // and no second one is made.
        QTest::newRow("known in capitals") << "PER@skole.test" << false << true;
        QTest::newRow("no address") << "" << false << false;
        // Ola already has a profile and is not made a friend of himself, but the e-mail is filed
        // all the same.
        QTest::newRow("the child's own address") << "ola@skole.test" << false << false;
    }

    void lettingThrough()
    {
        QFETCH(QString, from);
        QFETCH(bool, newProfile);
        QFETCH(bool, befriended);
        m_stores->session.KeepIdsAbove(100);
        m_stores->held.Add(MakeEmail(50, from.toStdString(), "VIMLO: sol "));
        m_stores->held.Add(MakeEmail(51, "carl@vimlo.test", "VIMLO: hus "));
        m_stores->held.Save();
        // The rows are checked as differences from these counts, here 3 users and 1 friend. The
        // stranger gives 4 and 2, Per gives 3 and 2, and an e-mail without an address leaves 3 and
        // 1.
        const int usersBefore = m_stores->users.GetCount();
        const int friendsBefore = m_pOla->GetFriendCount();

        // An empty list of errors means success. The call saves the stores it changed itself,
        // which is why Reload below sees the result without any save in the test.
        QCOMPARE(ReleaseHeldMail(*m_stores, 50, ReleaseAs::Friend), std::vector<std::string>());
        QCOMPARE(m_stores->held.GetCount(), 1);
        QCOMPARE(m_stores->held.GetAt(0)->GetId(), 51u);

        // As a restart finds it: filed under Ola as new, with the id it had.
        std::unique_ptr<CStores> reloaded = Reload();
        QCOMPARE(reloaded->held.GetCount(), 1);
        QCOMPARE(reloaded->mailbox.GetCount(), 1);
        const CEmail* filed = reloaded->mailbox.GetAt(0);
        QCOMPARE(filed->GetId(), 50u);
        QVERIFY(!filed->IsRead());
        QCOMPARE(filed->GetTo(), std::string("ola@skole.test"));
        QCOMPARE(QString::fromStdString(filed->GetFrom()), from);
        QCOMPARE(filed->GetBody(), std::string("VIMLO: sol "));
        QCOMPARE(reloaded->users.GetCount(), usersBefore + (newProfile ? 1 : 0));
        const CUser* ola = reloaded->users.GetAt(0);
        QCOMPARE(ola->GetFriendCount(), friendsBefore + (befriended ? 1 : 0));
        if (befriended)
        {
            // The result is wider than an id and signed, so that -1 can mean "not found". The
            // check for it must come before the cast, which would turn -1 into a large id.
            const std::int64_t sender = reloaded->users.FindIdByEmail(from.toStdString());
            QVERIFY(sender >= 0);
            QVERIFY(ola->IsFriend(static_cast<std::uint32_t>(sender)));
        }
        if (newProfile)
        {
            // New users go last, so the index that equals the old count is the new profile. Its
            // name is the address itself.
            const CUser* carl = reloaded->users.GetAt(usersBefore);
            QCOMPARE(carl->GetName(), from.toStdString());
            QCOMPARE(carl->GetEmail(), from.toStdString());
            QCOMPARE(carl->GetLanguage(), std::string("English")); // the child's own
            QVERIFY(!carl->IsLocal());
            QVERIFY(carl->GetPath().empty() && carl->GetLogin().empty());
        }
        QCOMPARE(reloaded->held.GetAt(0)->GetId(), 51u);

        // Carl's other e-mail still waits for its own decision.
        QCOMPARE(ReleaseHeldMail(*m_stores, 51, ReleaseAs::Friend), std::vector<std::string>());
        QCOMPARE(Reload()->mailbox.GetCount(), 2);
        QCOMPARE(Reload()->held.GetCount(), 0);
        // One friend entry for Carl however many of his e-mails are let through.
        const std::int64_t carl = m_stores->users.FindIdByEmail("carl@vimlo.test");
        int entries = 0;
        // Counted by id, since IsFriend would say yes to a double entry as well. In the stranger
        // row Carl became a friend at the first release, in the other rows at the second; both
        // must end with one entry.
        for (int i = 0; i < m_stores->users.GetAt(0)->GetFriendCount(); ++i)
            entries += m_stores->users.GetAt(0)->GetFriendAt(i)->GetId() == static_cast<std::uint32_t>(carl);
        QCOMPARE(entries, 1);
    }

    // Mail written with MIME keeps its MIME lines while it waits and after it
    // is let through, or its body could no longer be read as the writer's
    // program made it.
    void mimeLinesStayWithTheMail()
    {
        const std::string mime = "MIME-Version: 1.0\r\n"
                                 "Content-Type: text/plain; charset=utf-8\r\n"
                                 "Content-Transfer-Encoding: base64\r\n";
        // The body is stored still in base64 and must come out the same, for the transfer encoding
        // named in the MIME lines describes exactly these characters.
        auto email = MakeEmail(60, "per@skole.test", "VklNTE86IHNvbCBodXM=\r\n"); // "VIMLO: sol hus"
        email->SetMimeHeaders(mime);
        m_stores->session.KeepIdsAbove(100);
        m_stores->held.Add(std::move(email));
        m_stores->held.Save();

        std::unique_ptr<CStores> waiting = Reload();
        QCOMPARE(waiting->held.GetCount(), 1);
        QCOMPARE(waiting->held.GetAt(0)->GetMimeHeaders(), mime);

        // The release works on the reloaded stores, so the MIME lines it files must have come from
        // disk and not from the e-mail made above.
        QCOMPARE(ReleaseHeldMail(*waiting, 60, ReleaseAs::Friend), std::vector<std::string>());
        std::unique_ptr<CStores> filed = Reload();
        QCOMPARE(filed->mailbox.GetCount(), 1);
        QCOMPARE(filed->mailbox.GetAt(0)->GetMimeHeaders(), mime);
        QCOMPARE(filed->mailbox.GetAt(0)->GetBody(), std::string("VklNTE86IHNvbCBodXM=\r\n"));
    }

    // The program ended after the mailbox got the e-mail and before the held
    // mail was saved without it: the next start lets go of it.
    void anEmailAlreadyFiledIsNotHeldAgain()
    {
        m_stores->held.Add(MakeEmail(50, "carl@vimlo.test", "VIMLO: sol "));
        m_stores->held.Add(MakeEmail(51, "carl@vimlo.test", "VIMLO: hus "));
        // Id 50 is now both filed and held, as such an interrupted release leaves it.
        m_stores->mailbox.AddWithReservedId(MakeEmail(0, "carl@vimlo.test", "VIMLO: sol "), 50);
        QVERIFY(m_stores->held.DropFiled(m_stores->mailbox));
        QCOMPARE(m_stores->held.GetCount(), 1);
        // E-mail 51 has the same sender but is not in the mailbox, so it goes on waiting.
        QCOMPARE(m_stores->held.GetAt(0)->GetId(), 51u);
        // The result tells whether anything was dropped; a second call finds nothing more to drop.
        QVERIFY(!m_stores->held.DropFiled(m_stores->mailbox));
    }

    void deletingRemovesForGood()
    {
        m_stores->held.Add(MakeEmail(50, "carl@vimlo.test", "VIMLO: sol "));
        m_stores->held.Add(MakeEmail(51, "", "VIMLO: hus "));
        m_stores->held.Save();
        // Deleting must not touch the user list: the sender gets no profile and no friend entry,
        // so the bytes stay equal.
        const QByteArray users = ReadAll(Path("userlist.vimlo"));
        QCOMPARE(DeleteHeldMail(*m_stores, 51), std::vector<std::string>());
        // An id that is not held is no error, and e-mail 50 is left alone.
        QCOMPARE(DeleteHeldMail(*m_stores, 99), std::vector<std::string>());
        std::unique_ptr<CStores> reloaded = Reload();
        QCOMPARE(reloaded->held.GetCount(), 1);
        QCOMPARE(reloaded->held.GetAt(0)->GetId(), 50u);
        QCOMPARE(reloaded->mailbox.GetCount(), 0);
        QCOMPARE(ReadAll(Path("userlist.vimlo")), users);
    }

    // A save that fails: the adult is told, and nothing has changed.
    void failingSavesChangeNothing_data()
    {
        QTest::addColumn<bool>("release");
        QTest::newRow("letting through") << true;
        QTest::newRow("deleting") << false;
    }

    void failingSavesChangeNothing()
    {
        QFETCH(bool, release);
        m_stores->held.Add(MakeEmail(50, "carl@vimlo.test", "VIMLO: sol "));
        // Saved before the failure is switched on, so that the e-mail is on disk and there is
        // something to lose.
        m_stores->held.Save();
        const QByteArray users = ReadAll(Path("userlist.vimlo"));
        platform::FailSavesAt(platform::SaveStep::Write);
        const std::vector<std::string> errors =
            release ? ReleaseHeldMail(*m_stores, 50, ReleaseAs::Friend) : DeleteHeldMail(*m_stores, 50);
        platform::FailSavesAt(platform::SaveStep::None);
        // One message, although a release has the users, the mailbox and the held mail to write.
        QCOMPARE(errors.size(), std::size_t(1));
        QVERIFY2(QString::fromLatin1(errors[0].c_str())
                     .startsWith(release ? "Beklager, men e-posten kunne ikke slippes fram."
                                         : QString::fromLatin1(kHeldMailNotSaved)),
                 errors[0].c_str());
        // Memory is checked first: the e-mail is still held, nothing is filed, and Carl's profile,
        // which a release would make, is not there.
        QCOMPARE(m_stores->held.GetCount(), 1);
        QCOMPARE(m_stores->mailbox.GetCount(), 0);
        QCOMPARE(m_stores->users.FindIdByEmail("carl@vimlo.test"), std::int64_t(-1));
        // Then the files, which must agree with memory so that a restart finds the same state.
        std::unique_ptr<CStores> reloaded = Reload();
        QCOMPARE(reloaded->held.GetCount(), 1);
        QCOMPARE(reloaded->mailbox.GetCount(), 0);
        QCOMPARE(ReadAll(Path("userlist.vimlo")), users);
    }
};

// These tests need no window system, so the main function made here has no GUI application. The
// .moc file must be included below because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(HeldMailTest)
#include "HeldMailTest.moc"
