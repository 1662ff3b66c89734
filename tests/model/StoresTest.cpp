// The four store files as the program writes and reads them, what damage and
// failing disks do to them, the id counter, and passwords at rest.

#include "TestBytes.h"
#include "model/Mailbox.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/UserList.h"
#include "platform/FileIo.h"
#include "platform/Secrets.h"
#include "platform/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

std::string ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

void WriteAll(const QString& path, const std::string& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string Str(const std::string& text)
{
    return std::string(1, static_cast<char>(text.size())) + text;
}

std::string Dword(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

std::unique_ptr<CUser> MakeUser(const std::string& name, const std::string& email, bool local = true)
{
    auto user = std::make_unique<CUser>();
    user->SetName(name);
    user->SetEmail(email);
    user->SetLanguage("Norsk");
    user->SetLocal(local, 0);
    return user;
}

// A user record as the program writes it with an empty password.
std::string UserRecord(std::uint32_t id, const std::string& friends, const std::string& name,
                       const std::string& email)
{
    return Dword(id) + Str("") + friends + Str(name) + Str(email) + Str("Norsk") + Dword(1) + Dword(0) +
           Dword(0) + Str("") + Str("") + Str("") + Str("");
}

const std::string kFriendClass = Hex("FF FF 01 00 07 00 43 46 72 69 65 6E 64");
const std::string kFriendTag = Hex("01 80");

// An error's message as the user sees it: messages are Windows-1252 text,
// also the paths they name.
QString Message(const std::exception& error)
{
    return QString::fromStdString(platform::Cp1252ToUtf8(error.what()));
}

} // namespace

Q_DECLARE_METATYPE(platform::SaveStep)

class StoresTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CSession> m_session;

    QString File(const char* name) const { return m_dir.filePath(name); }

    std::unique_ptr<CUserList> NewUserList()
    {
        auto list = std::make_unique<CUserList>(*m_session);
        list->SetFileName(File("userlist.vimlo").toStdString());
        return list;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    }

    void init()
    {
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
        m_session = std::make_unique<CSession>();
        m_session->SetFileName(File("configuration.vimlo").toStdString());
        m_session->SetFolder(m_dir.path().toStdString());
        m_session->Load();
    }

    void freshConfigurationStartsIdsAtTwo()
    {
        QVERIFY(QFile::exists(File("configuration.vimlo")));
        QCOMPARE(ReadAll(File("configuration.vimlo")), std::string());
        auto users = NewUserList();
        QCOMPARE(users->Add(MakeUser("Ada", "ada@x"))->GetId(), 2u);
        QCOMPARE(ToHex(ReadAll(File("configuration.vimlo"))), QString("02 00 00 00 00 00"));

        m_session->SetSmtpServer("smtp.x");
        m_session->Save();
        CSession reloaded;
        reloaded.SetFileName(File("configuration.vimlo").toStdString());
        reloaded.Load();
        QCOMPARE(reloaded.GetNextId(), 2u);
        QCOMPARE(reloaded.GetSmtpServer(), std::string("smtp.x"));
        QCOMPARE(reloaded.NewId(), 3u);
    }

    void userListIsWrittenByteForByte()
    {
        auto users = NewUserList();
        CUser* ada = users->Add(MakeUser("Ada", "ada@x"));
        CUser* bo = users->Add(MakeUser("Bo", "bo@x"));
        CUser* cy = users->Add(MakeUser("Cy", "cy@x"));
        bo->AddFriend(ada->GetId(), "");
        bo->AddFriend(cy->GetId(), "");
        cy->AddFriend(ada->GetId(), "");
        users->Save();

        const std::string expected =
            Dword(3) + UserRecord(2, Hex("00 00"), "Ada", "ada@x") +
            UserRecord(3,
                       Hex("02 00") + kFriendClass + Dword(2) + Hex("00 00") + kFriendTag + Dword(4) +
                           Hex("00 00"),
                       "Bo", "bo@x") +
            UserRecord(4, Hex("01 00") + kFriendTag + Dword(2) + Hex("00 00"), "Cy", "cy@x");
        QCOMPARE(ToHex(ReadAll(File("userlist.vimlo"))), ToHex(expected));

        // Read back, the list is the same and saves to the same bytes.
        auto reloaded = NewUserList();
        reloaded->Load();
        QCOMPARE(reloaded->GetCount(), 3);
        QCOMPARE(reloaded->GetAt(1)->GetFriendCount(), 2);
        QCOMPARE(reloaded->GetAt(1)->GetFriendAt(1)->GetId(), 4u);
        QVERIFY(reloaded->GetAt(0)->IsLocal());
        QCOMPARE(reloaded->GetAt(2)->GetEmail(), std::string("cy@x"));
        QFile::remove(File("userlist.vimlo"));
        reloaded->Save();
        QCOMPARE(ToHex(ReadAll(File("userlist.vimlo"))), ToHex(expected));
    }

    void onlyTheLastUserHasFriends()
    {
        auto users = NewUserList();
        users->Add(MakeUser("Ada", "ada@x"));
        users->Add(MakeUser("Bo", "bo@x"))->AddFriend(2, "");
        users->Save();
        const std::string expected =
            Dword(2) + UserRecord(2, Hex("00 00"), "Ada", "ada@x") +
            UserRecord(3, Hex("01 00") + kFriendClass + Dword(2) + Hex("00 00"), "Bo", "bo@x");
        QCOMPARE(ToHex(ReadAll(File("userlist.vimlo"))), ToHex(expected));
    }

    void removeCleansEveryFriendList()
    {
        auto users = NewUserList();
        const std::uint32_t gone = users->Add(MakeUser("Gone", "g@x"))->GetId();
        const std::uint32_t kept = users->Add(MakeUser("Kept", "k@x"))->GetId();
        for (const char* name : {"A", "B", "C"})
        {
            CUser* user = users->Add(MakeUser(name, std::string(name) + "@x"));
            user->AddFriend(gone, "");
            user->AddFriend(kept, "");
        }
        users->Save();
        users->Remove(gone);
        QCOMPARE(users->GetCount(), 4);
        QVERIFY(users->FindById(gone) == nullptr);

        auto reloaded = NewUserList();
        reloaded->Load();
        QCOMPARE(reloaded->GetCount(), 4);
        for (int i = 1; i < reloaded->GetCount(); ++i)
        {
            QVERIFY(!reloaded->GetAt(i)->IsFriend(gone));
            QCOMPARE(reloaded->GetAt(i)->GetFriendCount(), 1);
            QCOMPARE(reloaded->GetAt(i)->GetFriendAt(0)->GetId(), kept);
        }

        // An id nobody has changes nothing but still writes the file.
        QFile::remove(File("userlist.vimlo"));
        users->Remove(999);
        QCOMPARE(users->GetCount(), 4);
        QVERIFY(QFile::exists(File("userlist.vimlo")));
    }

    void lookupsTakeTheFirstMatch()
    {
        auto users = NewUserList();
        users->Add(MakeUser("One", "same@x"));
        users->Add(MakeUser("Two", "same@x"));
        QCOMPARE(users->FindIdByEmail("same@x"), std::int64_t{2});
        // Letter case does not count, Windows-1252 letters included.
        QCOMPARE(users->FindIdByEmail("SAME@X"), std::int64_t{2});
        users->Add(MakeUser("Three", "\xE5se@x"));
        QCOMPARE(users->FindIdByEmail("\xC5SE@x"), std::int64_t{4});
        QCOMPARE(users->FindIdByEmail("same@y"), std::int64_t{-1});
        QCOMPARE(users->FindById(3)->GetName(), std::string("Two"));
    }

    void mailboxIsWrittenByteForByte()
    {
        CMailbox mailbox(*m_session);
        mailbox.SetFileName(File("emails.vimlo").toStdString());
        auto email = std::make_unique<CEmail>();
        email->SetTo("b@x");
        email->SetFrom("a@x");
        email->SetTime(0x5F5E1000);
        email->SetBody(std::string(300, 'z'));
        email->AddSymbol(77); // decoded symbols are never stored
        mailbox.Add(std::move(email));
        mailbox.Save();
        const std::string expected = Dword(1) + Dword(2) + Hex("00") + Dword(0) + Str("b@x") + Str("a@x") +
                                     Dword(0x5F5E1000) + Hex("FF 2C 01") + std::string(300, 'z');
        QCOMPARE(ToHex(ReadAll(File("emails.vimlo"))), ToHex(expected));

        CMailbox reloaded(*m_session);
        reloaded.SetFileName(File("emails.vimlo").toStdString());
        reloaded.Load();
        QCOMPARE(reloaded.GetCount(), 1);
        QCOMPARE(reloaded.GetAt(0)->GetBody(), std::string(300, 'z'));
        QCOMPARE(reloaded.GetAt(0)->GetTime(), 0x5F5E1000u);
        QCOMPARE(reloaded.GetAt(0)->GetSymbolCount(), 0);
        QCOMPARE(reloaded.FindById(2), reloaded.GetAt(0));
    }

    void symbolsAreWrittenInScanOrder()
    {
        CSymbolLibrary library(*m_session);
        library.SetFileName(File("symbols.vimlo").toStdString());
        const int categories[] = {0, 3, -1};
        const char* names[] = {"apple", "house", "odd"};
        for (int i = 0; i < 3; ++i)
        {
            auto symbol = std::make_unique<CSymbol>();
            symbol->SetPath(std::string("/s/") + names[i] + ".bmp");
            symbol->SetName(names[i]);
            symbol->SetCategory(categories[i]);
            library.Add(std::move(symbol));
        }
        const std::string expected = Dword(3) + Dword(2) + Str("/s/apple.bmp") + Dword(0) + Dword(3) +
                                     Str("/s/house.bmp") + Dword(3) + Dword(4) + Str("/s/odd.bmp") +
                                     Dword(0xFFFFFFFF);
        QCOMPARE(ToHex(ReadAll(File("symbols.vimlo"))), ToHex(expected));
        QCOMPARE(library.FindByName("house")->GetId(), 3u);
        QVERIFY(library.FindByName("House") == nullptr);
        QCOMPARE(library.FindById(4)->GetName(), std::string("odd"));
    }

    void addingAllSymbolsAtOnceLeavesTheSameFiles()
    {
        const auto makeSymbols = []
        {
            std::vector<std::unique_ptr<CSymbol>> symbols;
            for (int i = 0; i < 5; ++i)
            {
                auto symbol = std::make_unique<CSymbol>();
                symbol->SetPath("/s/" + std::to_string(i) + ".bmp");
                symbol->SetName(std::to_string(i));
                symbol->SetCategory(i % 3);
                symbol->SetImage(i / 3);
                symbols.push_back(std::move(symbol));
            }
            return symbols;
        };
        m_session->NewId();
        {
            CSymbolLibrary library(*m_session);
            library.SetFileName(File("one-by-one.vimlo").toStdString());
            for (auto& symbol : makeSymbols())
                library.Add(std::move(symbol));
        }
        const std::string configAfterOneByOne = ReadAll(File("configuration.vimlo"));

        CSession second;
        second.SetFileName(File("configuration-2.vimlo").toStdString());
        second.Load();
        second.NewId();
        CSymbolLibrary library(second);
        library.SetFileName(File("all-at-once.vimlo").toStdString());
        library.AddAll(makeSymbols());
        QCOMPARE(ToHex(ReadAll(File("all-at-once.vimlo"))), ToHex(ReadAll(File("one-by-one.vimlo"))));
        QCOMPARE(ToHex(ReadAll(File("configuration-2.vimlo"))), ToHex(configAfterOneByOne));
        QCOMPARE(second.NewId(), 8u);
    }

    void smallOrEmptyFiles_data()
    {
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("0 bytes") << "" << false;
        QTest::newRow("1 byte") << "01" << true;
        QTest::newRow("2 bytes") << "01 00" << true;
        QTest::newRow("3 bytes") << "01 00 00" << true;
        QTest::newRow("count 0") << "00 00 00 00" << false;
    }

    void smallOrEmptyFiles()
    {
        QFETCH(QString, bytes);
        QFETCH(bool, damaged);
        for (const char* name : {"userlist.vimlo", "emails.vimlo"})
        {
            WriteAll(File(name), Hex(bytes.toLatin1().constData()));
            auto users = NewUserList();
            CMailbox mailbox(*m_session);
            mailbox.SetFileName(File("emails.vimlo").toStdString());
            bool failed = false;
            try
            {
                if (QString(name) == "userlist.vimlo")
                    users->Load();
                else
                    mailbox.Load();
            }
            catch (const CArchiveException& error)
            {
                failed = true;
                QVERIFY(QString(error.what()).contains("runs past the end of the file at byte 0"));
            }
            QCOMPARE(failed, damaged);
            QCOMPARE(users->GetCount() + mailbox.GetCount(), 0);
            QCOMPARE(QFile::exists(File(name) + ".damaged"), damaged);
            QFile::remove(File(name) + ".damaged");
        }
    }

    void damageKeepsEarlierRecordsAndSetsTheFileAside()
    {
        // Two users announced; the second's friend list names an unknown class.
        const std::string good = UserRecord(2, Hex("00 00"), "Ada", "ada@x");
        const std::string bytes =
            Dword(2) + good + Dword(3) + Str("") + Hex("01 00 FF FF 01 00 05 00") + "CJunk";
        WriteAll(File("userlist.vimlo"), bytes);
        auto users = NewUserList();
        try
        {
            users->Load();
            QFAIL("no error");
        }
        catch (const CArchiveException& error)
        {
            const QString message = Message(error);
            QVERIFY2(message.startsWith(File("userlist.vimlo") +
                                        ": an unknown class \"CJunk\" in the object tag "
                                        "starting here at byte " +
                                        QString::number(4 + good.size() + 4 + 1 + 2)),
                     qPrintable(message));
            QVERIFY2(message.contains("userlist.vimlo.damaged"), qPrintable(message));
        }
        QCOMPARE(users->GetCount(), 1);
        QCOMPARE(users->GetAt(0)->GetName(), std::string("Ada"));
        // The damaged file is kept whole beside, and saving cannot touch it.
        QCOMPARE(ReadAll(File("userlist.vimlo.damaged")), bytes);
        users->Save();
        QCOMPARE(ReadAll(File("userlist.vimlo.damaged")), bytes);

        // A second damaged file does not replace the first one set aside.
        WriteAll(File("userlist.vimlo"), Hex("05"));
        QVERIFY_THROWS_EXCEPTION(CArchiveException, NewUserList()->Load());
        QCOMPARE(ReadAll(File("userlist.vimlo.damaged-2")), Hex("05"));
        QCOMPARE(ReadAll(File("userlist.vimlo.damaged")), bytes);
    }

    void usersNestedInFriendListsAreRefused_data()
    {
        QTest::addColumn<int>("levels");
        QTest::newRow("one level deeper than written") << 2;
        QTest::newRow("deep enough to exhaust the stack") << 20000;
    }

    void usersNestedInFriendListsAreRefused()
    {
        // A user whose friend list holds a user, whose friend list holds a user...
        QFETCH(int, levels);
        const std::string userClass = Hex("FF FF 01 00 05 00") + "CUser";
        const std::string userClassTag = Hex("01 80");
        std::string opening = Dword(1) + Dword(2) + Str("") + Hex("01 00") + userClass;
        std::string closing = Str("Ada") + Str("ada@x") + Str("Norsk") + Dword(1) + Dword(0) + Dword(0) +
                              Str("") + Str("") + Str("") + Str("");
        const std::string inner = Dword(3) + Str("") + Hex("00 00") + closing;
        for (int level = 1; level < levels; ++level)
            opening += Dword(3) + Str("") + Hex("01 00") + userClassTag;
        std::string bytes = opening + inner;
        for (int level = 0; level < levels; ++level)
            bytes += closing;
        WriteAll(File("userlist.vimlo"), bytes);

        auto users = NewUserList();
        try
        {
            users->Load();
            QFAIL("no error");
        }
        catch (const CArchiveException& error)
        {
            QVERIFY2(QString(error.what()).contains("an object inside another object"), error.what());
        }
        QCOMPARE(users->GetCount(), 0);
        QCOMPARE(ReadAll(File("userlist.vimlo.damaged")), bytes);

        // One user in a friend list, with no friends of its own, is still read
        // as a friend entry.
        WriteAll(File("userlist.vimlo"),
                 Dword(1) + Dword(2) + Str("") + Hex("01 00") + userClass + inner + closing);
        users = NewUserList();
        users->Load();
        QCOMPARE(users->GetCount(), 1);
        QCOMPARE(users->GetAt(0)->GetFriendCount(), 1);
        QCOMPARE(users->GetAt(0)->GetFriendAt(0)->GetId(), 3u);
    }

    void damagedConfigurationCannotMakeIdsRepeat()
    {
        auto users = NewUserList();
        for (int i = 0; i < 3; ++i)
            users->Add(MakeUser("U", "u@x"));
        CMailbox mailbox(*m_session);
        mailbox.SetFileName(File("emails.vimlo").toStdString());
        mailbox.Add(std::make_unique<CEmail>()); // id 5
        users->Save();
        mailbox.Save();

        WriteAll(File("configuration.vimlo"), Hex("02 00")); // damaged: the counter is lost
        CSession session;
        session.SetFileName(File("configuration.vimlo").toStdString());
        QVERIFY_THROWS_EXCEPTION(CArchiveException, session.Load());
        CUserList reloadedUsers(session);
        reloadedUsers.SetFileName(File("userlist.vimlo").toStdString());
        reloadedUsers.Load();
        CMailbox reloadedMail(session);
        reloadedMail.SetFileName(File("emails.vimlo").toStdString());
        reloadedMail.Load();
        session.KeepIdsAbove(std::max(reloadedUsers.GetLargestId(), reloadedMail.GetLargestId()));
        QCOMPARE(session.NewId(), 6u);
        QCOMPARE(ToHex(ReadAll(File("configuration.vimlo"))), QString("06 00 00 00 00 00"));
    }

    void filesThatCannotBeOpenedLeaveTheStoreAsItWas()
    {
        auto users = NewUserList();
        users->Add(MakeUser("Ada", "ada@x"));
        // A folder in the way of the file, and a file in the way of a folder.
        QVERIFY(QDir(m_dir.path()).mkpath("blocked.vimlo"));
        users->SetFileName(File("blocked.vimlo").toStdString());
        QVERIFY_THROWS_EXCEPTION(platform::FileError, users->Load());
        QCOMPARE(users->GetCount(), 1);
        WriteAll(File("plain"), "x");
        users->SetFileName(File("plain/userlist.vimlo").toStdString());
        try
        {
            users->Save();
            QFAIL("no error");
        }
        catch (const platform::FileError& error)
        {
            QVERIFY2(Message(error).contains("plain/userlist.vimlo"), error.what());
        }
        QCOMPARE(users->GetCount(), 1);
        QDir(m_dir.path()).rmdir("blocked.vimlo");
    }

    void aSaveThatFailsHalfWayLeavesTheOldFile()
    {
        auto users = NewUserList();
        users->Add(MakeUser("Ada", "ada@x"));
        users->Save();
        const std::string before = ReadAll(File("userlist.vimlo"));

        // A password cannot be protected while the key is damaged: the save stops
        // in the middle of the file and must not leave part of it behind.
        users->Add(MakeUser("Bo", "bo@x"))->SetPassword("secret");
        const QString keyPath = QString::fromStdString(platform::SecretKeyPath());
        QDir().mkpath(QFileInfo(keyPath).path());
        WriteAll(keyPath, "short");
        QVERIFY_THROWS_EXCEPTION(CArchiveException, users->Save());
        QFile::remove(keyPath);
        QCOMPARE(ReadAll(File("userlist.vimlo")), before);
        QCOMPARE(QDir(m_dir.path()).entryList({"*.tmp-*"}, QDir::Files).size(), 0);
    }

    void failedSaveStepsLeaveTheOldFileWhole_data()
    {
        QTest::addColumn<platform::SaveStep>("step");
        QTest::addColumn<QString>("reason");
        QTest::newRow("write") << platform::SaveStep::Write << "No space left on device";
        QTest::newRow("fsync") << platform::SaveStep::Sync << "Input/output error";
        QTest::newRow("rename") << platform::SaveStep::Rename << "Read-only file system";
    }

    void failedSaveStepsLeaveTheOldFileWhole()
    {
        QFETCH(platform::SaveStep, step);
        QFETCH(QString, reason);
        auto users = NewUserList();
        users->Add(MakeUser("Ada", "ada@x"));
        users->Save();
        const std::string before = ReadAll(File("userlist.vimlo"));

        users->Add(MakeUser("Bo", "bo@x"));
        platform::FailSavesAt(step);
        try
        {
            users->Save();
            platform::FailSavesAt(platform::SaveStep::None);
            QFAIL("no error");
        }
        catch (const platform::FileError& error)
        {
            platform::FailSavesAt(platform::SaveStep::None);
            QVERIFY2(Message(error).contains(File("userlist.vimlo")), error.what());
            QVERIFY2(Message(error).contains(reason), error.what());
        }
        QCOMPARE(ReadAll(File("userlist.vimlo")), before);
        QCOMPARE(QDir(m_dir.path()).entryList({"*.tmp-*"}, QDir::Files), QStringList());
        users->Save();
        QVERIFY(ReadAll(File("userlist.vimlo")) != before);
    }

    void leftoversOfKilledSavesAreRemovedAtLoad()
    {
        auto users = NewUserList();
        users->Add(MakeUser("Ada", "ada@x"));
        users->Save();
        // What a save killed before its rename leaves, and files that only look alike.
        WriteAll(File("userlist.vimlo.tmp-a1B2c3"), "half a file");
        WriteAll(File("emails.vimlo.tmp-a1B2c3"), "another store's");
        WriteAll(File("userlist.vimlo.tmp-a1B2c"), "not our pattern");
        WriteAll(File("userlist.vimlo.tmp-a1B2c3.bak"), "not our pattern");
        QVERIFY(QDir(m_dir.path()).mkdir("userlist.vimlo.tmp-ZZZZZZ"));

        users = NewUserList();
        users->Load();
        QCOMPARE(users->GetCount(), 1);
        QStringList left =
            QDir(m_dir.path()).entryList({"*.tmp-*"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, QStringList({"emails.vimlo.tmp-a1B2c3", "userlist.vimlo.tmp-ZZZZZZ",
                                    "userlist.vimlo.tmp-a1B2c", "userlist.vimlo.tmp-a1B2c3.bak"}));
        QDir(m_dir.path()).rmdir("userlist.vimlo.tmp-ZZZZZZ");
    }

    void passwordsAreNeverStoredInTheClear()
    {
        // A file from an older copy holds the password in the clear.
        WriteAll(File("userlist.vimlo"), Dword(1) + Dword(2) + Str("") + Hex("00 00") + Str("Ada") +
                                             Str("a@x") + Str("Norsk") + Dword(1) + Dword(0) + Dword(0) +
                                             Str("ada") + Str("hemmelig") + Str("") + Str(""));
        auto users = NewUserList();
        users->Load();
        QCOMPARE(users->GetAt(0)->GetPassword(), std::string("hemmelig"));
        QCOMPARE(users->GetAt(0)->GetPasswordAtRest(), CUser::PasswordAtRest::Clear);
        users->Save();
        const std::string saved = ReadAll(File("userlist.vimlo"));
        QVERIFY(saved.find("hemmelig") == std::string::npos);
        QCOMPARE(users->GetAt(0)->GetPasswordAtRest(), CUser::PasswordAtRest::Protected);

        // Loaded again it opens, and an unchanged password saves to the same bytes.
        auto reloaded = NewUserList();
        reloaded->Load();
        QCOMPARE(reloaded->GetAt(0)->GetPassword(), std::string("hemmelig"));
        QVERIFY(reloaded->GetLoadWarnings().empty());
        reloaded->Save();
        QCOMPARE(ReadAll(File("userlist.vimlo")), saved);

        // Another user's key: the password reads as empty, says so, and is kept.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("other-user").toLocal8Bit());
        auto stranger = NewUserList();
        stranger->Load();
        QCOMPARE(stranger->GetAt(0)->GetPassword(), std::string());
        QVERIFY(stranger->GetAt(0)->IsPasswordUnreadable());
        QCOMPARE(stranger->GetLoadWarnings().size(), std::size_t{1});
        QVERIFY(QByteArray::fromStdString(stranger->GetLoadWarnings()[0]).contains("Ada"));
        stranger->Save();
        QCOMPARE(ReadAll(File("userlist.vimlo")), saved);
        stranger->GetAt(0)->SetPassword("nytt");
        stranger->Save();
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        auto owner = NewUserList();
        owner->Load();
        QVERIFY(owner->GetAt(0)->IsPasswordUnreadable());
    }

    void secretKeyIsPrivateToTheUser()
    {
        const std::string sealed = platform::SealSecret("x");
        QVERIFY(platform::IsSealedSecret(sealed));
        QVERIFY(!platform::IsSealedSecret("x"));
        QFileInfo key(QString::fromStdString(platform::SecretKeyPath()));
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(platform::SealSecret("x") != sealed); // a fresh nonce each time
        QCOMPARE(platform::OpenSealedSecret(sealed).value_or("?"), std::string("x"));
        QVERIFY(!platform::OpenSealedSecret(sealed.substr(0, sealed.size() - 4)).has_value());
    }
};

QTEST_GUILESS_MAIN(StoresTest)
#include "StoresTest.moc"
