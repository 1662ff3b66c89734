// vimlo-store as support staff use it: dump each kind of file, resave it byte
// for byte, refuse damaged files without touching them, and clear away what
// interrupted saves left unless the program is running there.

#include "model/Mailbox.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/UserList.h"
#include "platform/ProgramLock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace
{

// What one run of the tool left behind. The two streams are kept apart so that dump output can be
// parsed as JSON without error text mixed into it.
struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool to its end, waiting at most 30 seconds. The child inherits this process's
// environment, so it gets the XDG_CONFIG_HOME set in initTestCase.
Result Run(const QStringList& arguments)
{
    QProcess process;
    process.start(VIMLO_STORE_TOOL, arguments);
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// A file that can't be opened gives an empty array, so a caller comparing two reads must first
// check that there is content.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces the whole content. The file is closed on return, so a tool started next reads the
// complete bytes.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// Gives the state that dump reports for the first user's password, such as "clear" or "protected",
// not the password itself. Output that isn't a JSON array, or an empty list, gives an empty
// string.
QString FirstPassword(const QString& path)
{
    const QJsonArray users = QJsonDocument::fromJson(Run({"dump", path}).out).array();
    return users.isEmpty() ? QString() : users.first().toObject()["password"].toString();
}

} // namespace

// The tests share one folder, filled once by initTestCase. They may use its four store files in
// turn because resave must leave the bytes as they were; tests that need altered content write it
// under a name of their own.
class VimloStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString File(const char* name) const { return m_dir.filePath(name); }

  private slots:
    void initTestCase()
    {
        // Must come before the store code below and before the first run of the tool, so that both
        // work with the same configuration folder inside the temporary one.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        // A small installation written by the program's own code.
        CSession session;
        session.SetFileName(File("configuration.vimlo").toStdString());
        session.Load();
        session.SetPop3Server("pop.example");
        CUserList users(session);
        users.SetFileName(File("userlist.vimlo").toStdString());
        auto ada = std::make_unique<CUser>();
        ada->SetName("\xC5se"); // Åse
        ada->SetEmail("ase@x");
        ada->SetLocal(true, 0);
        ada->SetPassword("hemmelig");
        // Add takes ownership and leaves ada null, so the returned pointer is the way to reach the
        // user afterwards. Åse goes in first because Bo's friend entry needs her id.
        CUser* first = users.Add(std::move(ada));
        auto bo = std::make_unique<CUser>();
        bo->SetName("Bo \"B\"");
        bo->AddFriend(first->GetId(), "");
        users.Add(std::move(bo));
        users.Save();
        CMailbox mailbox(session);
        mailbox.SetFileName(File("emails.vimlo").toStdString());
        auto email = std::make_unique<CEmail>();
        email->SetFrom("bo@x");
        email->SetBody("VIMLO: eple \x80\r\n");
        mailbox.Add(std::move(email));
        mailbox.Save();
        // There is no Save for the library or the session here, yet dumpShowsEveryKind reads both
        // files, so they must be on disk by the time this function returns.
        CSymbolLibrary library(session);
        library.SetFileName(File("symbols.vimlo").toStdString());
        auto symbol = std::make_unique<CSymbol>();
        symbol->SetPath("/p/eple.bmp");
        symbol->SetCategory(-1);
        library.Add(std::move(symbol));
    }

    void dumpShowsEveryKind()
    {
        const Result users = Run({"dump", File("userlist.vimlo")});
        QCOMPARE(users.exitCode, 0);
        const QJsonArray list = QJsonDocument::fromJson(users.out).array();
        QCOMPARE(list.size(), 2);
        const QJsonObject ase = list[0].toObject();
        const QJsonObject bo = list[1].toObject();
        // The name was stored as the single byte C5; dump has to turn it into UTF-8 for the JSON
        // to be valid.
        QCOMPARE(ase["name"].toString(), QString::fromUtf8("Åse"));
        QCOMPARE(ase["password"].toString(), QString("protected"));
        // Searches the raw output, so the password would be found in any field, not just in the
        // one checked above.
        QVERIFY(!users.out.contains("hemmelig"));
        QCOMPARE(ase["local"].toBool(), true);
        QCOMPARE(bo["name"].toString(), QString("Bo \"B\""));
        QCOMPARE(bo["password"].toString(), QString("empty"));
        // The ids follow the order of creation in initTestCase, counted across stores: Åse has 2,
        // the email 4, and nextId ends at 5. Adding a user or an email there shifts these numbers.
        QCOMPARE(bo["friends"].toArray().first().toObject()["id"].toInt(), 2);

        const QJsonObject email =
            QJsonDocument::fromJson(Run({"dump", File("emails.vimlo")}).out).array().first().toObject();
        // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so this
        // tells the two decodings apart.
        QCOMPARE(email["body"].toString(), QString::fromUtf8("VIMLO: eple €\r\n"));
        QCOMPARE(email["id"].toInt(), 4);

        const QJsonObject symbol =
            QJsonDocument::fromJson(Run({"dump", File("symbols.vimlo")}).out).array().first().toObject();
        // The negative category shows that the field is read as signed.
        QCOMPARE(symbol["category"].toInt(), -1);
        QCOMPARE(symbol["path"].toString(), QString("/p/eple.bmp"));

        const QJsonObject config =
            QJsonDocument::fromJson(Run({"dump", File("configuration.vimlo")}).out).object();
        QCOMPARE(config["nextId"].toInt(), 5);
        QCOMPARE(config["pop3Server"].toString(), QString("pop.example"));
    }

    void resaveWritesTheSameBytes()
    {
        for (const char* name : {"userlist.vimlo", "emails.vimlo", "symbols.vimlo", "configuration.vimlo"})
        {
            const QByteArray before = ReadAll(File(name));
            // Without this check a missing file would pass, since two empty reads compare equal.
            QVERIFY(!before.isEmpty());
            const Result result = Run({"resave", File(name)});
            QVERIFY2(result.exitCode == 0, result.err.constData());
            QCOMPARE(ReadAll(File(name)).toHex(' '), before.toHex(' '));
        }
    }

    void resaveProtectsAClearPassword()
    {
        // Built from raw bytes because a password set through SetPassword, as in initTestCase,
        // shows up as "protected" in dump, and this test needs one stored as plain text.
        const QByteArray clear = QByteArray::fromHex("01000000"
                                                     "07000000"
                                                     "00"
                                                     "0000"
                                                     "03416461"
                                                     "00"
                                                     "00"
                                                     "01000000"
                                                     "00000000"
                                                     "00000000"
                                                     "03616461"
                                                     "03707731"
                                                     "00"
                                                     "00");
        WriteAll(File("userlist-clear.vimlo"), clear);
        QCOMPARE(FirstPassword(File("userlist-clear.vimlo")), QString("clear"));
        QCOMPARE(Run({"resave", File("userlist-clear.vimlo")}).exitCode, 0);
        // Both checks matter: this one shows that the plain text has left the file, the next that
        // the tool reads the new form back as a protected password.
        QVERIFY(!ReadAll(File("userlist-clear.vimlo")).contains("pw1"));
        QCOMPARE(FirstPassword(File("userlist-clear.vimlo")), QString("protected"));
    }

    void damagedFilesAreReportedAndLeftAlone()
    {
        // Cutting off the last three bytes makes the final record claim more data than the file
        // holds.
        const QByteArray damaged = ReadAll(File("emails.vimlo")).chopped(3);
        WriteAll(File("emails-damaged.vimlo"), damaged);
        for (const char* command : {"dump", "resave"})
        {
            const Result result = Run({command, File("emails-damaged.vimlo")});
            QCOMPARE(result.exitCode, 1);
            QVERIFY2(result.err.contains("runs past the end of the file at byte"), result.err.constData());
            // Compared after each command, so dump is held to the same rule as resave, and resave
            // starts from the same damaged bytes. No copy may be set aside under a .damaged name
            // either.
            QCOMPARE(ReadAll(File("emails-damaged.vimlo")), damaged);
            QVERIFY(!QFile::exists(File("emails-damaged.vimlo.damaged")));
        }
        QCOMPARE(Run({"dump", File("userlist-missing.vimlo")}).exitCode, 1);
        QVERIFY(!QFile::exists(File("userlist-missing.vimlo")));
        // Exit code 1 stands for a store that can't be read, 2 for a wrong call. There is no
        // notes.txt in the folder, yet the result is 2 and not 1, so the name is judged before the
        // file is opened.
        QCOMPARE(Run({"dump", File("notes.txt")}).exitCode, 2);
        QCOMPARE(Run({"show", File("emails.vimlo")}).exitCode, 2);
    }

    void leftoversOfInterruptedSavesAreRemoved_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("lockFile"); // none, free (the program ended) or held (it runs)
        QTest::addColumn<bool>("removed");
        for (const char* command : {"dump", "resave"})
        {
            QTest::addRow("%s, never run here", command) << command << "none" << true;
            QTest::addRow("%s, the program has ended", command) << command << "free" << true;
            QTest::addRow("%s, the program runs", command) << command << "held" << false;
        }
    }

    void leftoversOfInterruptedSavesAreRemoved()
    {
        QFETCH(QString, command);
        QFETCH(QString, lockFile);
        QFETCH(bool, removed);
        // Rows with a lock leave its file behind. The "none" row of resave comes after the "held"
        // row of dump and would otherwise start with that file present.
        QFile::remove(File(platform::CProgramLock::kFileName));
        std::optional<platform::CProgramLock> program;
        if (lockFile != "none")
        {
            // This process plays the running program: the lock stays held until the function
            // returns, so it covers the run of the tool. For "free", reset gives it up early but
            // leaves the file in place.
            program.emplace(m_dir.path().toStdString());
            QCOMPARE(program->GetState(), platform::CProgramLock::State::Held);
            if (lockFile == "free")
                program.reset();
        }
        // Both names end in six letters or digits after ".tmp-". Of the lookalikes below,
        // "notes.txt" is longer and has a dot, and "Ab12C" is one character short, so a loose
        // match on the prefix would delete them wrongly.
        const QStringList leftovers = {"emails.vimlo.tmp-Ab12Cd", "emails.vimlo.tmp-x9Y8z7"};
        // Another store's leftover, and names that only look alike.
        const QStringList others = {"userlist.vimlo.tmp-Qw12Er", "emails.vimlo.tmp-notes.txt",
                                    "emails.vimlo.tmp-Ab12C"};
        for (const QString& name : leftovers + others)
            WriteAll(File(name.toLatin1().constData()), QByteArray(64, 'x'));

        const Result result = Run({command, File("emails.vimlo")});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        // Existence must be the opposite of removed: gone when no program holds the lock, still
        // there when one does.
        for (const QString& name : leftovers)
            QVERIFY2(QFile::exists(File(name.toLatin1().constData())) != removed, qPrintable(name));
        for (const QString& name : others)
        {
            QVERIFY2(QFile::exists(File(name.toLatin1().constData())), qPrintable(name));
            QFile::remove(File(name.toLatin1().constData()));
        }
        // In the "held" rows the leftovers are still there and have to go before the next row; in
        // the others this does nothing.
        for (const QString& name : leftovers)
            QFile::remove(File(name.toLatin1().constData()));
        // The tool leaves no lock file where there was none.
        QCOMPARE(QFile::exists(File(platform::CProgramLock::kFileName)), lockFile != "none");
    }
};

QTEST_GUILESS_MAIN(VimloStoreTest)
#include "VimloStoreTest.moc"
