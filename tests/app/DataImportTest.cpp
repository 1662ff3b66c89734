// Bringing a family's data from an earlier program folder into the data
// folder of an installed copy: the stores byte for byte and the pictures the
// user list names inside that folder, and nothing at all when it must not.

#include "app/DataImport.h"
#include "model/Email.h"
#include "model/HeldMail.h"
#include "model/Mailbox.h"
#include "model/Session.h"
#include "model/User.h"
#include "model/UserList.h"
#include "platform/ProgramLock.h"
#include "platform/Windows1252.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace
{

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A program folder with a user for each stored picture path ("" for none).
bool MakeProgramFolder(const QString& folder, const QStringList& pictures)
{
    QDir().mkpath(folder);
    CSession session;
    session.SetFileName(QFile::encodeName(folder + "/configuration.vimlo").toStdString());
    session.SetFolder(QFile::encodeName(folder).toStdString());
    CUserList users(session);
    int n = 0;
    for (const QString& picture : pictures)
    {
        auto user = std::make_unique<CUser>();
        user->SetName("Barn " + std::to_string(++n));
        user->SetEmail("barn" + std::to_string(n) + "@skole.test");
        user->SetPath(platform::Utf8ToCp1252(QFile::encodeName(picture).toStdString()));
        users.Add(std::move(user));
    }
    users.Save();
    session.Save();
    return Write(folder + "/emails.vimlo", "") && Write(folder + "/symbols.vimlo", "symbols");
}

QStringList Relative(const QString& folder, const QStringList& files)
{
    QStringList names;
    for (const QString& file : files)
        names << QDir(folder).relativeFilePath(file);
    return names;
}

} // namespace

class DataImportTest : public QObject
{
    Q_OBJECT

  private slots:
    void copiesTheStoresAndThePicturesTheyName_data()
    {
        // Stored paths: "OLD" stands for the old program folder, "GONE" for
        // where it was before it was moved, "HOME" for a folder of the family's own.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("present"); // picture files there, below OLD or HOME
        QTest::addColumn<QStringList>("copied");  // expected below the data folder
        QTest::addColumn<QStringList>("missing"); // expected, relative to OLD
        QTest::addColumn<QStringList>("outside"); // expected, below HOME
        QTest::newRow("converted pictures")
            << QStringList{"Pictures/anna.bmp", "Pictures/bj.bmp", ""}
            << QStringList{"OLD/Pictures/anna.bmp", "OLD/Pictures/bj.bmp"}
            << QStringList{"Pictures/anna.bmp", "Pictures/bj.bmp"} << QStringList{} << QStringList{};
        QTest::newRow("one picture shared by two")
            << QStringList{"Pictures/anna.bmp", "Pictures/anna.bmp"} << QStringList{"OLD/Pictures/anna.bmp"}
            << QStringList{"Pictures/anna.bmp"} << QStringList{} << QStringList{};
        QTest::newRow("a picture beside the program")
            << QStringList{"egne/ola.bmp"} << QStringList{"OLD/egne/ola.bmp"} << QStringList{"egne/ola.bmp"}
            << QStringList{} << QStringList{};
        QTest::newRow("from before the folder was moved")
            << QStringList{"GONE/Pictures/kari.bmp"} << QStringList{"OLD/Pictures/kari.bmp"}
            << QStringList{"Pictures/kari.bmp"} << QStringList{} << QStringList{};
        QTest::newRow("a picture that is gone")
            << QStringList{"Pictures/borte.bmp", "Pictures/her.bmp"} << QStringList{"OLD/Pictures/her.bmp"}
            << QStringList{"Pictures/her.bmp"} << QStringList{"Pictures/borte.bmp"} << QStringList{};
        QTest::newRow("two share a picture that is gone")
            << QStringList{"Pictures/borte.bmp", "Pictures/borte.bmp"} << QStringList{} << QStringList{}
            << QStringList{"Pictures/borte.bmp"} << QStringList{};
        QTest::newRow("the family's own picture that is gone")
            << QStringList{"HOME/Bilder/borte.bmp", "HOME/Bilder/per.bmp"}
            << QStringList{"HOME/Bilder/per.bmp"} << QStringList{}
            << QStringList{"../hjemme/Bilder/borte.bmp"} << QStringList{"Bilder/per.bmp"};
        QTest::newRow("the family's own picture stays")
            << QStringList{"HOME/Bilder/per.bmp"} << QStringList{"HOME/Bilder/per.bmp"} << QStringList{}
            << QStringList{} << QStringList{"Bilder/per.bmp"};
        QTest::newRow("a path out of the folder is not followed")
            << QStringList{"../utenfor.bmp"} << QStringList{} << QStringList{} << QStringList{}
            << QStringList{};
    }

    void copiesTheStoresAndThePicturesTheyName()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, present);
        QFETCH(QStringList, copied);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, outside);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString old = top.filePath(QString::fromUtf8("gammel mappe"));
        const QString home = top.filePath("hjemme");
        const QString data = top.filePath("data");
        QVERIFY(QDir().mkpath(data));
        const auto place = [&](QString path)
        { return path.replace("OLD", old).replace("GONE", top.filePath("flyttet")).replace("HOME", home); };
        for (QString& path : stored)
            path = place(path);
        for (const QString& path : present)
            QVERIFY(Write(place(path), "BM" + place(path).toUtf8()));
        QVERIFY(MakeProgramFolder(old, stored));

        const app::ImportSummary summary = app::ImportProgramFolder(old, data);
        QCOMPARE(summary.storesCopied, 4);
        for (const char* name : app::kStoreFiles)
            QCOMPARE(Read(data + "/" + name), Read(old + "/" + name));
        QCOMPARE(summary.picturesCopied, copied);
        for (const QString& picture : copied)
            QCOMPARE(Read(data + "/" + picture), Read(old + "/" + picture));
        QCOMPARE(Relative(old, summary.picturesMissing), missing);
        QCOMPARE(Relative(home, summary.picturesOutside), outside);
        // Every file in the data folder is a store or a copied picture.
        QStringList expected = copied;
        for (const char* name : app::kStoreFiles)
            expected << name;
        QStringList found;
        QDirIterator files(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            found << QDir(data).relativeFilePath(files.next());
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
        QVERIFY(!app::DataFolderIsEmpty(data));
        // The copies are the family's alone, whatever the old files allowed.
        for (const QString& name : found)
            QCOMPARE(QFile::permissions(data + "/" + name), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ReadUser |
                                                                QFileDevice::WriteUser);
    }

    // Only plain files inside the old folder are copied: a picture or store
    // that is a link, or a picture in a linked folder, would bring another
    // file's contents in as the family's. "OLD" is the old folder, "ELSE" a
    // folder beside it.
    void leavesLinksOut_data()
    {
        QTest::addColumn<QStringList>("stored");  // picture paths in the user list
        QTest::addColumn<QStringList>("present"); // plain files made
        QTest::addColumn<QStringList>("links");   // "link=target"
        QTest::addColumn<QStringList>("copied");  // expected below the data folder
        QTest::addColumn<QStringList>("left");    // expected left out, relative to OLD
        QTest::newRow("a picture that is a link to another file")
            << QStringList{"Pictures/anna.bmp"} << QStringList{"ELSE/hemmelig.txt"}
            << QStringList{"OLD/Pictures/anna.bmp=ELSE/hemmelig.txt"} << QStringList{}
            << QStringList{"Pictures/anna.bmp"};
        QTest::newRow("a picture in a linked folder")
            << QStringList{"Pictures/anna.bmp", "Pictures/anna.bmp"} << QStringList{"ELSE/Bilder/anna.bmp"}
            << QStringList{"OLD/Pictures=ELSE/Bilder"} << QStringList{} << QStringList{"Pictures/anna.bmp"};
        QTest::newRow("a link beside a plain picture")
            << QStringList{"Pictures/anna.bmp", "Pictures/bj.bmp"}
            << QStringList{"OLD/Pictures/anna.bmp", "ELSE/bj.bmp"}
            << QStringList{"OLD/Pictures/bj.bmp=ELSE/bj.bmp"} << QStringList{"Pictures/anna.bmp"}
            << QStringList{"Pictures/bj.bmp"};
        QTest::newRow("a picture named through a linked folder")
            << QStringList{"lenke/anna.bmp"} << QStringList{"OLD/Pictures/anna.bmp"}
            << QStringList{"OLD/lenke=OLD/Pictures"} << QStringList{} << QStringList{"lenke/anna.bmp"};
        QTest::newRow("stores and side files that are links")
            << QStringList{} << QStringList{"ELSE/andre.vimlo", "ELSE/andre.held"}
            << QStringList{"OLD/emails.vimlo=ELSE/andre.vimlo", "OLD/emails.vimlo.held=ELSE/andre.held"}
            << QStringList{} << QStringList{"emails.vimlo.held", "emails.vimlo"};
    }

    void leavesLinksOut()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, present);
        QFETCH(QStringList, links);
        QFETCH(QStringList, copied);
        QFETCH(QStringList, left);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString old = top.filePath(QString::fromUtf8("gammel mappe \u00e6\u00f8\u00e5"));
        const QString data = top.filePath("data");
        QVERIFY(QDir().mkpath(data));
        const auto place = [&](QString path)
        { return path.replace("OLD", old).replace("ELSE", top.filePath("annet")); };
        QVERIFY(MakeProgramFolder(old, stored));
        for (const QString& path : present)
            QVERIFY(Write(place(path), "BM" + place(path).toUtf8()));
        for (const QString& link : links)
        {
            const QString at = place(link.section('=', 0, 0));
            QVERIFY(QDir().mkpath(QFileInfo(at).absolutePath()));
            QFile::remove(at);
            QVERIFY(QFile::link(place(link.section('=', 1)), at));
        }

        const app::ImportSummary summary = app::ImportProgramFolder(old, data);
        QCOMPARE(summary.picturesCopied, copied);
        QCOMPARE(summary.linksLeftOut, left);
        QCOMPARE(summary.picturesMissing, QStringList{});
        QStringList found;
        QDirIterator files(data, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            found << QDir(data).relativeFilePath(files.next());
        found.sort();
        QStringList expected = copied;
        for (const char* name : app::kStoreFiles)
            if (!left.contains(QLatin1String(name)))
                expected << name;
        expected.sort();
        QCOMPARE(found, expected);
        // What was copied is a plain file holding the old folder's own bytes.
        for (const QString& name : found)
            QVERIFY2(!QFileInfo(data + "/" + name).isSymLink(), qPrintable(name));
        for (const QString& picture : copied)
            QCOMPARE(Read(data + "/" + picture), Read(old + "/" + picture));
    }

    // The mailbox's side files come along byte for byte: the mail held for an
    // adult is there to read after the import. A side file the old folder
    // does not have is not left over from the empty data folder either.
    void bringsTheMailboxSideFiles_data()
    {
        QTest::addColumn<QStringList>("inOld");  // side files the old folder has
        QTest::addColumn<QStringList>("inData"); // stale side files in the data folder
        const QStringList all = app::MailboxSideFiles();
        QTest::newRow("all of them") << all << QStringList{};
        QTest::newRow("held mail only") << QStringList{"emails.vimlo.held"} << QStringList{};
        QTest::newRow("none, over a stale one")
            << QStringList{} << QStringList{"emails.vimlo.mime", "emails.vimlo.uidl"};
    }

    void bringsTheMailboxSideFiles()
    {
        QFETCH(QStringList, inOld);
        QFETCH(QStringList, inData);
        QCOMPARE(app::MailboxSideFiles(),
                 (QStringList{"emails.vimlo.mime", "emails.vimlo.held", "emails.vimlo.held.mime",
                              "emails.vimlo.held.headers", "emails.vimlo.blocked", "emails.vimlo.uidl",
                              "emails.vimlo.imap"}));
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString old = top.filePath(QString::fromUtf8("gammel \u00e6\u00f8\u00e5"));
        const QString data = top.filePath("data");
        QVERIFY(MakeProgramFolder(old, {""}));
        QVERIFY(QDir().mkpath(data));
        for (const QString& name : inData)
            QVERIFY(Write(data + "/" + name, "gammelt"));
        CSession session;
        CMailbox mailbox(session);
        mailbox.SetFileName(QFile::encodeName(old + "/emails.vimlo").toStdString());
        for (const QString& name : inOld)
        {
            if (name != "emails.vimlo.held")
            {
                QVERIFY(Write(old + "/" + name, name.toUtf8() + " fra den gamle mappen"));
                continue;
            }
            CHeldMail held(mailbox);
            auto email = std::make_unique<CEmail>();
            email->SetId(7);
            email->SetFrom("ukjent@andre.test");
            email->SetBody("hei");
            held.Add(std::move(email));
            held.Save();
        }
        QVERIFY(app::DataFolderIsEmpty(data));

        const app::ImportSummary summary = app::ImportProgramFolder(old, data);
        QCOMPARE(summary.sideFilesCopied, inOld.size());
        for (const QString& name : app::MailboxSideFiles())
        {
            QCOMPARE(QFile::exists(data + "/" + name), inOld.contains(name));
            if (inOld.contains(name))
                QCOMPARE(Read(data + "/" + name), Read(old + "/" + name));
        }
        CMailbox imported(session);
        imported.SetFileName(QFile::encodeName(data + "/emails.vimlo").toStdString());
        CHeldMail held(imported);
        held.Load(OnDamage::LeaveInPlace);
        QCOMPARE(held.GetCount(), inOld.contains("emails.vimlo.held") ? 1 : 0);
        if (held.GetCount() == 1)
            QCOMPARE(held.GetAt(0)->GetBody(), std::string("hei"));
    }

    // What a data folder holds, made with the stores' own classes, and
    // whether an import may go into it. Every run leaves the stores and the
    // id counter behind, also one that ended with no users.
    void tellsWhetherTheDataFolderIsUsed_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("empty stores, as a run without users leaves them") << "empty stores" << true;
        QTest::newRow("the id counter alone") << "counter" << true;
        QTest::newRow("a user list whose users were removed") << "no users" << true;
        QTest::newRow("only the symbols written") << "symbols" << true;
        QTest::newRow("a user") << "user" << false;
        QTest::newRow("an e-mail") << "mail" << false;
        QTest::newRow("mail waiting for an adult") << "held" << false;
        QTest::newRow("a default SMTP server") << "smtp" << false;
        QTest::newRow("a default POP3 server") << "pop3" << false;
        QTest::newRow("a damaged configuration") << "damaged configuration" << false;
        QTest::newRow("a damaged user list") << "damaged users" << false;
    }

    void tellsWhetherTheDataFolderIsUsed()
    {
        QFETCH(QString, contents);
        QFETCH(bool, empty);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const auto path = [&data](const char* name)
        { return QFile::encodeName(data.filePath(name)).toStdString(); };
        CSession session;
        session.SetFileName(path("configuration.vimlo"));
        CUserList users(session);
        users.SetFileName(path("userlist.vimlo"));
        CMailbox mailbox(session);
        mailbox.SetFileName(path("emails.vimlo"));
        if (contents == "empty stores")
        {
            for (const char* name : app::kStoreFiles)
                QVERIFY(Write(data.filePath(name), ""));
        }
        else if (contents == "counter")
            session.ReserveIds(400);
        else if (contents == "no users" || contents == "user")
        {
            auto user = std::make_unique<CUser>();
            user->SetName("Ola");
            const std::uint32_t id = users.Add(std::move(user))->GetId();
            users.Save();
            if (contents == "no users")
                users.Remove(id);
        }
        else if (contents == "symbols")
            QVERIFY(Write(data.filePath("symbols.vimlo"), "symbols"));
        else if (contents == "mail" || contents == "held")
        {
            auto email = std::make_unique<CEmail>();
            email->SetBody("hei");
            if (contents == "mail")
            {
                mailbox.Add(std::move(email));
                mailbox.Save();
            }
            else
            {
                CHeldMail held(mailbox);
                email->SetId(session.NewId());
                held.Add(std::move(email));
                held.Save();
                mailbox.Save();
            }
        }
        else if (contents == "smtp" || contents == "pop3")
        {
            (contents == "smtp" ? session.SetSmtpServer("smtp.skole.test")
                                : session.SetPop3Server("pop.skole.test"));
            session.Save();
        }
        else if (contents == "damaged configuration")
            QVERIFY(Write(data.filePath("configuration.vimlo"), "\x07"));
        else if (contents == "damaged users")
            QVERIFY(Write(data.filePath("userlist.vimlo"), "\x01\x00"));
        QCOMPARE(app::DataFolderIsEmpty(data.path()), empty);

        // An import goes into a data folder that is empty, and replaces its stores.
        const QString old = data.filePath("gammel");
        QVERIFY(MakeProgramFolder(old, {""}));
        if (!empty)
            return;
        const app::ImportSummary summary = app::ImportProgramFolder(old, data.path());
        QCOMPARE(summary.users, 1);
        for (const char* name : app::kStoreFiles)
            QCOMPARE(Read(data.filePath(name)), Read(old + "/" + name));
    }

    // Refused imports say why and change nothing.
    void refusesAndChangesNothing_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("named"); // the folder the text names, as OLD or DATA
        QTest::newRow("no user list") << "no user list"
                                      << "ingen userlist.vimlo"
                                      << "OLD";
        QTest::newRow("a user list that is a link") << "linked user list"
                                                    << "ikke en vanlig fil"
                                                    << "OLD";
        QTest::newRow("the data folder is used") << "data used"
                                                 << "har allerede brukere"
                                                 << "DATA";
        QTest::newRow("a copy runs there") << "running"
                                           << "Vimlo er i gang"
                                           << "OLD";
        QTest::newRow("the data folder itself") << "same"
                                                << "er allerede datamappen"
                                                << "OLD";
    }

    void refusesAndChangesNothing()
    {
        QFETCH(QString, problem);
        QFETCH(QString, said);
        QFETCH(QString, named);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString old = top.filePath("gammel");
        QString data = top.filePath("data");
        QVERIFY(QDir().mkpath(data));
        QVERIFY(MakeProgramFolder(old, {"Pictures/anna.bmp"}));
        QVERIFY(Write(old + "/Pictures/anna.bmp", "BManna"));
        std::optional<platform::CProgramLock> running;
        if (problem == "no user list")
            QVERIFY(QFile::remove(old + "/userlist.vimlo"));
        else if (problem == "linked user list")
        {
            QVERIFY(QFile::rename(old + "/userlist.vimlo", top.filePath("andres.vimlo")));
            QVERIFY(QFile::link(top.filePath("andres.vimlo"), old + "/userlist.vimlo"));
        }
        else if (problem == "data used")
            QVERIFY(Write(data + "/emails.vimlo", "mail"));
        else if (problem == "running")
            running.emplace(QFile::encodeName(old).toStdString());
        else
            data = old + "/";
        const auto listing = [](const QString& folder)
        {
            QStringList all;
            QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext())
            {
                const QString file = files.next();
                all << file + ":" + QString::fromLatin1(Read(file).toHex());
            }
            all.sort();
            return all;
        };
        const QStringList before = listing(top.path());
        try
        {
            app::ImportProgramFolder(old, data);
            QFAIL("the import went through");
        }
        catch (const app::CImportError& error)
        {
            const QString text = QString::fromLatin1(error.what());
            QVERIFY2(text.contains(said), error.what());
            // Named as the folder is spelt, without a slash at the end.
            const QString folder = named == "OLD" ? old : top.filePath("data");
            QVERIFY2(text.contains(QString::fromUtf8("\u00ab") + folder + QString::fromUtf8("\u00bb")),
                     error.what());
        }
        QCOMPARE(listing(top.path()), before);
    }
};

QTEST_GUILESS_MAIN(DataImportTest)
#include "DataImportTest.moc"
