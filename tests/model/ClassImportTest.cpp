// Class lists as teachers' spreadsheets save them, brought into the user list:
// encodings, separators, refused rows, updates of known children, and classes
// whose children are all friends with each other.

#include "model/ClassImport.h"
#include "model/ClassImportText.h"
#include "model/ClassRoster.h"
#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/UserList.h"
#include "platform/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Turns a reported error into the same text that P() makes for an expected one, so whole lists can
// be compared and a mismatch can be read. The detail and its colon are left out when there is
// none.
QString Problem(const ClassRowError& error)
{
    return QStringLiteral("%1:%2%3")
        .arg(error.line)
        .arg(static_cast<int>(error.problem))
        .arg(error.detail.empty() ? QString() : ":" + QString::fromStdString(error.detail));
}

// Must keep the format of Problem(). P(4, NoName) gives "4:" and the problem's number, and P(3,
// DuplicateAddress, "2") ends in ":2".
QString P(int line, ClassRowProblem problem, const QString& detail = {})
{
    return QStringLiteral("%1:%2%3")
        .arg(line)
        .arg(static_cast<int>(problem))
        .arg(detail.isEmpty() ? QString() : ":" + detail);
}

// The number is part of both name and address, so first decides whether a second list means the
// same children or new ones: ClassOf(3, "4A", 10) makes Barn 10 to Barn 12.
std::string ClassOf(int children, const std::string& className, int first = 1)
{
    std::string csv = "name,address,language,class\n";
    for (int i = first; i < first + children; ++i)
        csv += "Barn " + std::to_string(i) + ",barn" + std::to_string(i) + "@skole.test,Norsk," + className +
               "\n";
    return csv;
}

// Counts entries, not friendships: two children who are friends with each other count as 2.
int FriendLinks(const CUserList& users)
{
    int links = 0;
    for (int i = 0; i < users.GetCount(); ++i)
        links += users.GetAt(i)->GetFriendCount();
    return links;
}

} // namespace

// Import() works on the user list and roster held here, so several imports in one test build on
// each other. init() gives each test an empty list and roster, while the languages are loaded
// once. The temporary folder is shared by all tests, and a file written by one is still there for
// the next.
class ClassImportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the user list that is built on it, so it is destroyed after the list.
    std::unique_ptr<CSession> m_session;
    std::unique_ptr<CUserList> m_users;
    CLanguageList m_languages;
    CClassRoster m_roster;

    // Runs a list as if it lay in the temporary folder, so picture names are looked up from there.
    // friendsInClass is the choice for this one import, and leaving it out does not switch off
    // what the roster already remembers.
    ClassImportReport Import(const std::string& csv, bool friendsInClass = false)
    {
        ClassImportOptions options;
        options.listFolder = m_dir.path().toStdString();
        options.friendsInClass = friendsInClass;
        return ImportClassList(csv, *m_users, m_languages, m_roster, options);
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before any session exists, so that settings are looked for in the temporary folder
        // and not in the configuration of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        QVERIFY(QDir::setCurrent(m_dir.path())); // the id counter is saved by bare name
        m_languages.FindLanguages(VIMLO_LANGUAGES);
        // The rows name languages that must be known, so a failure here would otherwise show up as
        // refused rows in nearly every test.
        QVERIFY(m_languages.LoadWords().empty());
    }
    void init()
    {
        m_session = std::make_unique<CSession>();
        // The folder is given with a slash at the end, which QTemporaryDir::path() does not
        // supply. It is set before the user list is made from the session.
        m_session->SetFolder(m_dir.path().toStdString() + "/");
        m_users = std::make_unique<CUserList>(*m_session);
        // Without this, a class that keeps friends in one test would still do so in the next.
        m_roster = CClassRoster();
    }

    // Each file gives these children (name and language as stored), or
    // refuses these rows and adds nobody.
    void readsClassLists_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("children"); // "name|address|language", Windows-1252 shown as UTF-8
        QTest::addColumn<QStringList>("problems");
        using R = ClassRowProblem;
        // "english" is matched whatever its letter case and stored as the language list spells it,
        // "English".
        QTest::newRow("comma, UTF-8")
            << QByteArray("name,address,language\nAnna,anna@x.test,Norsk\n"
                          "Bj\xc3\xb8rn,bjorn@x.test,english\n")
            << QStringList{"Anna|anna@x.test|Norsk", "Bjørn|bjorn@x.test|English"} << QStringList{};
        // With semicolons as separator, a comma is ordinary text, and a semicolon inside quotes is
        // too. A doubled quote gives one quote. The lines end partly in \n and partly in \r\n.
        QTest::newRow("semicolon, Norwegian header, quotes")
            << QByteArray("navn;e-post;spr\xc3\xa5k\n\"Li; Ola\";ola@x.test;Norsk\r\n\"Kari \"\"K\"\", 3b\";"
                          "kari@x.test;Norsk\r\n")
            << QStringList{"Li; Ola|ola@x.test|Norsk", "Kari \"K\", 3b|kari@x.test|Norsk"} << QStringList{};
        // The bytes F8, 80, 96 and C5 do not form valid UTF-8 here, so the file has to be read as
        // Windows-1252, where 80 is the euro sign and 96 a dash.
        QTest::newRow("Windows-1252, euro sign and a dash")
            << QByteArray("name,address,language\nS\xf8ren \x80 \x96 \xc5se,soren@x.test,Norsk\n")
            << QStringList{"Søren € – Åse|soren@x.test|Norsk"} << QStringList{};
        // If the mark were left in place, it would become part of the first heading and the name
        // column would not be found.
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xef\xbb\xbfname,address,language\n\xc3\x85se,ase@x.test,Norsk\n")
            << QStringList{"Åse|ase@x.test|Norsk"} << QStringList{};
        // A row with only separators counts as blank, and a column with an unknown heading is
        // passed over. The literal is split so that the "d" is not taken into the hex escape.
        QTest::newRow("blank lines and an unknown column")
            << QByteArray("name,address,language,f\xc3\xb8"
                          "dt\n\nAnna,anna@x.test,Norsk,2019\n\n,,,\n")
            << QStringList{"Anna|anna@x.test|Norsk"} << QStringList{};
        QTest::newRow("a bad row names its line")
            << QByteArray("name,address,language\nAnna,anna@x.test,Norsk\n\n,per@x.test,Norsk\nOla,ola@x."
                          "test,Norsk\n")
            << QStringList{} << QStringList{P(4, R::NoName)};
        QTest::newRow("a quoted line break counts in the line numbers")
            << QByteArray(
                   "name,address,language\n\"Anna\nBerg\",anna@x.test,Norsk\nOla,ola(at)x.test,Norsk\n")
            << QStringList{} << QStringList{P(4, R::BadAddress, "ola(at)x.test")};
        // The error stands on the later row, and its detail is the line of the first row with that
        // address.
        QTest::newRow("duplicate addresses, letter case aside")
            << QByteArray("name,address,language\nAnna,anna@x.test,Norsk\nAnne,ANNA@x.test,Norsk\n")
            << QStringList{} << QStringList{P(3, R::DuplicateAddress, "2")};
        // Reading goes on after a bad row, so the teacher sees all the problems at once.
        QTest::newRow("bad language, missing language")
            << QByteArray("name,address,language\nAnna,anna@x.test,Klingon\nOla,ola@x.test,\n")
            << QStringList{} << QStringList{P(2, R::UnknownLanguage, "Klingon"), P(3, R::NoLanguage)};
        // Names are stored in Windows-1252, which has no capital omega. The detail names the
        // column, not the text.
        QTest::newRow("a name the store cannot hold")
            << QByteArray("name,address,language\n\xce\xa9mega,omega@x.test,Norsk\n") << QStringList{}
            << QStringList{P(2, R::NotStorable, "name")};
        QTest::newRow("too many fields, an open quote")
            << QByteArray("name,address,language\nAnna,anna@x.test,Norsk,x\nOla,\"ola@x.test,Norsk\n")
            << QStringList{} << QStringList{P(2, R::TooManyFields), P(3, R::UnterminatedQuote)};
        // Several adults may stand in one field with spaces between them. Only the one that is no
        // address is named.
        QTest::newRow("an adult's address")
            << QByteArray(
                   "name,address,language,class,adults\nAnna,anna@x.test,Norsk,3B,mor@x.test ikke-adresse\n")
            << QStringList{} << QStringList{P(2, R::BadAdult, "ikke-adresse")};
    }
    void readsClassLists()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, children);
        QFETCH(QStringList, problems);
        const ClassImportReport report = Import(csv.toStdString());
        QStringList found;
        for (const ClassRowError& error : report.errors)
            found << Problem(error);
        QCOMPARE(found, problems);
        // Faults concern the file as a whole. A list refused for its rows still has None here, and
        // its reasons are in errors.
        QCOMPARE(report.fault, ClassListFault::None);
        QStringList made;
        for (int i = 0; i < m_users->GetCount(); ++i)
        {
            const CUser* user = m_users->GetAt(i);
            QVERIFY(user->IsLocal());
            // The name is converted because the list holds it in Windows-1252 while the expected
            // texts are UTF-8.
            made << QString::fromStdString(platform::Cp1252ToUtf8(user->GetName()) + "|" + user->GetEmail() +
                                           "|" + user->GetLanguage());
        }
        QCOMPARE(made, children);
        QCOMPARE(report.added, int(children.size()));
        QCOMPARE(report.usersChanged, !children.isEmpty());
    }

    // A file that is no class list says why, and adds nobody.
    void refusesFilesThatAreNoClassList_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("detail");
        // Blank lines alone are the same as no text at all.
        QTest::newRow("empty") << QByteArray("\n\n") << int(ClassListFault::Empty) << "";
        QTest::newRow("no language column") << QByteArray("name,address\nAnna,anna@x.test\n")
                                            << int(ClassListFault::MissingColumns) << "language";
        // The first line is always taken as headings. None of these three is known, so all the
        // needed columns are listed as missing.
        QTest::newRow("no header, the first child taken for one")
            << QByteArray("Anna,anna@x.test,Norsk\n") << int(ClassListFault::MissingColumns)
            << "name, address, language";
        // "navn" and "name" mean the same column. The detail gives the second heading as the file
        // spells it.
        QTest::newRow("a column twice")
            << QByteArray("name,navn,address,language\n") << int(ClassListFault::RepeatedColumn) << "navn";
    }
    void refusesFilesThatAreNoClassList()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, fault);
        QFETCH(QString, detail);
        const ClassImportReport report = Import(csv.toStdString());
        QCOMPARE(int(report.fault), fault);
        QCOMPARE(QString::fromStdString(report.faultDetail), detail);
        QVERIFY(report.Refused());
        QCOMPARE(m_users->GetCount(), 0);
        QVERIFY(!ClassImportReportLines(report).front().empty());
    }

    // The profile with the row's address is brought up to date: no second
    // profile, the same id, its friends kept, and it now uses this machine.
    void updatesTheChildWithTheAddress()
    {
        auto friendOf = std::make_unique<CUser>();
        friendOf->SetName("Mor");
        friendOf->SetEmail("mor@x.test");
        // The id is taken from what Add() returns, since the pointer has been moved into the list.
        const std::uint32_t motherId = m_users->Add(std::move(friendOf))->GetId();
        auto known = std::make_unique<CUser>();
        // A profile whose name is only its address, so the import has a name to put right as well
        // as a language.
        known->SetName("anna@x.test");
        known->SetEmail("anna@x.test");
        known->SetLanguage("English");
        known->AddFriend(motherId, {});
        const std::uint32_t annaId = m_users->Add(std::move(known))->GetId();

        // The address differs in letter case from the stored one and must still find the same
        // profile.
        const ClassImportReport report =
            Import("name,address,language,login,password\nAnna Berg,Anna@X.test,Norsk,anna,hemmelig\n");
        QVERIFY(!report.Refused());
        QCOMPARE(m_users->GetCount(), 2);
        QCOMPARE(report.added, 0);
        QCOMPARE(report.updated, 1);
        // Looked up by the old id, which shows that the profile was changed in place and not
        // replaced. The friend checked below depends on the same thing.
        const CUser* anna = m_users->FindById(annaId);
        QCOMPARE(anna->GetName(), std::string("Anna Berg"));
        QCOMPARE(anna->GetLanguage(), std::string("Norsk"));
        QCOMPARE(anna->GetLogin(), std::string("anna"));
        QCOMPARE(anna->GetPassword(), std::string("hemmelig"));
        QVERIFY(anna->IsLocal());
        QVERIFY(anna->IsFriend(motherId));
        QVERIFY(report.passwordsInFile);

        // The same file again changes nothing.
        const ClassImportReport again =
            Import("name,address,language,login,password\nAnna Berg,Anna@X.test,Norsk,anna,hemmelig\n");
        QCOMPARE(again.unchanged, 1);
        QCOMPARE(again.updated, 0);
        QVERIFY(!again.usersChanged);
        QVERIFY(!again.rosterChanged);
    }

    // Pictures are named relative to the list; one that is not there leaves
    // the child with the unknown picture and is named in the report.
    void takesPicturesBesideTheList()
    {
        QVERIFY(QDir(m_dir.path()).mkpath("bilder"));
        QFile picture(m_dir.filePath("bilder/anna.bmp"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        // Two bytes are enough for the picture to be accepted here; the file does not have to be a
        // complete bitmap.
        picture.write("BM");
        picture.close();
        // The first row uses a backslash, as Windows writes paths, and it is stored with a forward
        // slash. The missing picture does not refuse its row.
        const ClassImportReport report = Import("name,address,language,picture\n"
                                                "Anna,anna@x.test,Norsk,bilder\\anna.bmp\n"
                                                "Ola,ola@x.test,Norsk,bilder/ola.bmp\n");
        QVERIFY(!report.Refused());
        QCOMPARE(m_users->GetAt(0)->GetPath(),
                 std::string("bilder/anna.bmp")); // inside the data folder: relative
        QCOMPARE(m_users->GetAt(1)->GetPath(), std::string());
        QCOMPARE(report.picturesMissing, std::vector<std::string>{"bilder/ola.bmp"});
    }

    // 25 children of one class, all friends with all: 600 friend entries; a
    // child who joins later is everyone's friend and has everyone as friend.
    void keepsAClassFriendsWithEachOther()
    {
        const ClassImportReport first = Import(ClassOf(25, "3B"), true);
        QVERIFY(!first.Refused());
        QCOMPARE(m_users->GetCount(), 25);
        QCOMPARE(first.friendLinksAdded, 600);
        // Each of the 25 children has the 24 others: 25 * 24 = 600. The loop below checks the
        // split, since the sum alone could hide a child who is its own friend.
        QCOMPARE(FriendLinks(*m_users), 600);
        for (int i = 0; i < m_users->GetCount(); ++i)
        {
            const CUser* child = m_users->GetAt(i);
            QCOMPARE(child->GetFriendCount(), 24);
            QVERIFY(!child->IsFriend(child->GetId()));
        }
        QCOMPARE(m_roster.Members("3B").size(), std::size_t(25));
        QVERIFY(m_roster.KeepsFriends("3B"));

        const ClassImportReport same = Import(ClassOf(25, "3B"), true);
        QCOMPARE(same.unchanged, 25);
        // Running the same list twice must not add the entries again.
        QCOMPARE(same.friendLinksAdded, 0);
        QVERIFY(!same.usersChanged);
        QVERIFY(!same.rosterChanged);

        // Without the choice this time: the class keeps it.
        const ClassImportReport joined = Import(ClassOf(1, "3B", 26) + "Gjest,gjest@skole.test,Norsk,\n");
        QCOMPARE(joined.added, 2);
        // 25 entries from the newcomer to the class and 25 back. The guest adds none.
        QCOMPARE(joined.friendLinksAdded, 50);
        const CUser* newcomer =
            m_users->FindById(static_cast<std::uint32_t>(m_users->FindIdByEmail("barn26@skole.test")));
        QCOMPARE(newcomer->GetFriendCount(), 25);
        const CUser* guest =
            m_users->FindById(static_cast<std::uint32_t>(m_users->FindIdByEmail("gjest@skole.test")));
        QCOMPARE(guest->GetFriendCount(), 0);
        // The other direction: a child from the first import has got the newcomer as friend.
        QVERIFY(m_users->GetAt(0)->IsFriend(newcomer->GetId()));
    }

    // Another class without the choice: no friends made there.
    void leavesOtherClassesAlone()
    {
        QVERIFY(!Import(ClassOf(3, "3B"), true).Refused());
        // Starts at 10 so that the addresses differ from the first class. With the same numbers,
        // the rows would update those children and move them.
        const ClassImportReport other = Import(ClassOf(3, "4A", 10));
        QCOMPARE(other.friendLinksAdded, 0);
        // Only the 3 * 2 = 6 entries of class 3B.
        QCOMPARE(FriendLinks(*m_users), 6);
    }

    // The side file reads back as written; lines it does not know are passed over.
    void keepsTheRosterBesideTheUserList()
    {
        CClassRoster roster;
        roster.Set(7, {"3B", {"mor@x.test", "far@x.test"}});
        // A class name outside ASCII and an empty list of adults, so that both survive saving and
        // loading.
        roster.Set(9, {"Klasse \xc3\xa6\xc3\xb8\xc3\xa5", {}});
        roster.SetKeepsFriends("3B", true);
        const std::string path = CClassRoster::PathBeside(m_users->GetFileName());
        QCOMPARE(QString::fromStdString(path), m_dir.filePath("userclasses.txt"));
        roster.Save(path);
        QVERIFY(CClassRoster::Load(path) == roster);

        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::Append));
        // A member id that is no number, an unknown kind of line, a blank line, the id 0, and a
        // class line cut short. None of them may change the roster or stop the loading.
        file.write("member\tnot-a-number\t3B\t\nsomething new\n\nmember\t0\t3B\t\nclass\n");
        file.close();
        QVERIFY(CClassRoster::Load(path) == roster);
        // A missing file gives an empty roster and no error, which is the state before the first
        // class list is imported.
        QVERIFY(CClassRoster::Load(m_dir.filePath("none.txt").toStdString()) == CClassRoster());
    }
};

QTEST_GUILESS_MAIN(ClassImportTest)
#include "ClassImportTest.moc"
