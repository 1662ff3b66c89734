// What a held letter keeps beside the held file: its From, Reply-To, Subject
// and Date lines as written (unfolded, MIME words decoded when shown), and the
// senders blocked per child with their counts. The held file itself stays in
// the mailbox's encoding, byte for byte the same with or without the side
// records; damaged side files keep what can be read and never stop a load.

#include "model/HeldHeaderFile.h"
#include "model/HeldHeaders.h"
#include "model/Stores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// A missing file gives empty bytes just as an empty one does, so the tests that no file was made
// use QFile::exists instead.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes in binary, so CR LF and odd bytes arrive as given. The file is closed on return, before
// any load. A failed check leaves only this helper; the calling test is marked as failed but runs
// on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// The tests share nothing but the folder: each builds its own stores or lists and gives them file
// names in m_dir. The slots ending in _data supply the rows for the slot of the same name.
class HeldSideFilesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString Path(const char* name) const { return m_dir.filePath(name); }

  private slots:
    // Removes files only. The folders dir.headers and e.blocked, made further down, stay, but no
    // other test uses those names.
    void init()
    {
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    void headerLinesAreKeptAsWritten_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("kept");
        // The kept lines follow the order of the letter, not a fixed one: Date comes before
        // Reply-To here because it was written so.
        QTest::newRow("the four, others left out")
            << QByteArray(
                   "Received: from x\r\nFrom: \"Snill Onkel\" <onkel@fremmed.example>\r\nTo: "
                   "emma@vimlo.test\r\n"
                   "Subject: Godteri\r\nDate: Mon, 04 Jan 2027 13:00:00 +0100\r\nReply-To: a@b.example\r\n")
            << QByteArray("From: \"Snill Onkel\" <onkel@fremmed.example>\r\nSubject: Godteri\r\n"
                          "Date: Mon, 04 Jan 2027 13:00:00 +0100\r\nReply-To: a@b.example\r\n");
        // A line that starts with white space continues the one before, and the break with its tab
        // becomes one space. Names get a fixed spelling, SUBJECT to Subject, and each line ends in
        // CR LF even where the letter had LF only.
        QTest::newRow("folded, any letter case, LF only")
            << QByteArray("SUBJECT: Kom til\n\tparken\nfrom: onkel@fremmed.example\n")
            << QByteArray("Subject: Kom til parken\r\nFrom: onkel@fremmed.example\r\n");
        // The empty line ends the headers, so text in the body that looks like a subject is not
        // taken for one.
        QTest::newRow("stops at the body")
            << QByteArray("To: emma@vimlo.test\r\n\r\nSubject: not a header\r\n") << QByteArray();
        // The line is dropped by itself; the Date line after it is still read.
        QTest::newRow("a line without a colon")
            << QByteArray("Subject\r\nDate: i dag\r\n") << QByteArray("Date: i dag\r\n");
        QTest::newRow("none") << QByteArray() << QByteArray();
    }

    void headerLinesAreKeptAsWritten()
    {
        QFETCH(QByteArray, block);
        QFETCH(QByteArray, kept);
        QCOMPARE(QByteArray::fromStdString(HeldHeaderLines(block.toStdString())), kept);
    }

    void namesAndSubjectsAreRead_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("name"); // Windows-1252
        QTest::newRow("quoted") << QByteArray("\"Snill Onkel\" <onkel@fremmed.example>")
                                << QByteArray("Snill Onkel");
        QTest::newRow("bare") << QByteArray("Snill Onkel <onkel@fremmed.example>")
                              << QByteArray("Snill Onkel");
        QTest::newRow("comment") << QByteArray("onkel@fremmed.example (Snill Onkel)")
                                 << QByteArray("Snill Onkel");
        // With no name beside it, the address is not used as a name; the result is empty.
        QTest::newRow("address only") << QByteArray("onkel@fremmed.example") << QByteArray();
        QTest::newRow("angle only") << QByteArray("<onkel@fremmed.example>") << QByteArray();
        // Inside quotes a backslash protects the next character and is itself left out of the
        // name.
        QTest::newRow("escaped quote")
            << QByteArray("\"Onkel \\\"Snill\\\"\" <o@f.example>") << QByteArray("Onkel \"Snill\"");
        // In a Q word "_" is a space and =C3=B8 is two UTF-8 bytes that become the one byte F8 in
        // Windows-1252. In the expected text a hex escape runs on through any hex digits, so it
        // works here only because r and s are none.
        QTest::newRow("utf-8 Q word")
            << QByteArray("=?UTF-8?Q?Bj=C3=B8rn_=C3=85s?= <b@f.example>") << QByteArray("Bj\xf8rn \xc5s");
        // White space between two encoded words is dropped. The space in the result comes from the
        // second word, which decodes to " Onkel".
        QTest::newRow("two B words joined")
            << QByteArray("=?utf-8?B?U25pbGw=?= =?utf-8?B?IE9ua2Vs?= <o@f.example>")
            << QByteArray("Snill Onkel");
        // Between an encoded word and plain text the space does count, unlike between two encoded
        // words.
        QTest::newRow("latin-1 word beside text")
            << QByteArray("Onkel =?ISO-8859-1?Q?S=F8t?= <o@f.example>") << QByteArray("Onkel S\xf8t");
        // X is neither of the encodings B and Q, so the word is shown as it was written instead of
        // being lost.
        QTest::newRow("broken word stays")
            << QByteArray("=?UTF-8?X?abc?= <o@f.example>") << QByteArray("=?UTF-8?X?abc?=");
        QTest::newRow("unended word stays")
            << QByteArray("=?UTF-8?Q?abc <o@f.example>") << QByteArray("=?UTF-8?Q?abc");
    }

    // Reads each name twice, straight from the field and again by way of the kept lines. Both must
    // agree, so keeping a line may not harm its quotes, comments or encoded words.
    void namesAndSubjectsAreRead()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, name);
        QCOMPARE(QByteArray::fromStdString(SenderDisplayName(from.toStdString())), name);
        const std::string lines = HeldHeaderLines("From: " + from.toStdString() + "\r\n");
        // The header is asked for in small letters and found as "From".
        QCOMPARE(QByteArray::fromStdString(SenderDisplayName(HeldHeaderValue(lines, "from"))), name);
        // A header that was not kept gives an empty string.
        QCOMPARE(HeldHeaderValue(lines, "Subject"), std::string());
    }

    // The side file of header lines, read back and damaged.
    void headerFileKeepsWhatCanBeRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("read"); // "id=lines" with CR LF shown as "|"
        // One letter per line: the id, then its header lines with a tab before each. On reading,
        // every field gets its CR LF back, the last one too, which is why each expected text ends
        // in "|".
        QTest::newRow("good") << QByteArray("7\tFrom: a@b.example\tSubject: Hei\n9\tDate: i dag\n")
                              << QStringList({"7=From: a@b.example|Subject: Hei|", "9=Date: i dag|"});
        // A line whose id is no number is passed over, and reading goes on with the next.
        QTest::newRow("no id") << QByteArray("x\tFrom: a@b.example\n9\tDate: i dag\n")
                               << QStringList({"9=Date: i dag|"});
        // Neither "7From:" nor a lone 7 has a tab after the id, so both are skipped. The last line
        // counts though it has no line end.
        QTest::newRow("no tab") << QByteArray("7From: a@b.example\n7\n9\tDate: i dag")
                                << QStringList({"9=Date: i dag|"});
        // 99999999999 does not fit in 32 bits. The line is dropped, not filed under a shortened id
        // that could belong to another letter.
        QTest::newRow("id too large") << QByteArray("99999999999\tFrom: a@b.example\n") << QStringList();
        // Tabs with nothing between them give no empty header lines.
        QTest::newRow("empty fields")
            << QByteArray("7\t\t\tSubject: Hei\t\n") << QStringList({"7=Subject: Hei|"});
        // The length is given because the text starts with zero bytes, where QByteArray would
        // otherwise stop. It must be changed along with the text: 4 bytes of noise and line end,
        // then 15 for the good line.
        QTest::newRow("binary") << QByteArray("\0\0\xff\n7\tSubject: Hei\n", 19)
                                << QStringList({"7=Subject: Hei|"});
        QTest::newRow("empty") << QByteArray() << QStringList();
    }

    void headerFileKeepsWhatCanBeRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, read);
        WriteAll(Path("h.headers"), file);
        QStringList got;
        for (const auto& [id, lines] : LoadHeldHeaderFile(Path("h.headers").toStdString()))
            got << QString::number(id) + "=" + QString::fromStdString(lines).replace("\r\n", "|");
        QCOMPARE(got, read);
    }

    void headerFileThatCannotBeReadGivesNone()
    {
        // A folder with the file's name exists but cannot be read as a file. It gives an empty
        // result and no exception, the same as a missing one.
        QVERIFY(QDir(m_dir.path()).mkpath("dir.headers"));
        QVERIFY(LoadHeldHeaderFile(Path("dir.headers").toStdString()).empty());
        QVERIFY(LoadHeldHeaderFile(Path("missing.headers").toStdString()).empty());
        // A field with a tab or line end inside stays one field.
        SaveHeldHeaderFile(Path("x.headers").toStdString(), {{5, "Subject: a\tb\rc\r\n"}});
        // The tab and the lone CR inside the field become spaces. Written as they were, they would
        // be taken for the end of a field or of a line when the file is read back.
        QCOMPARE(ReadAll(Path("x.headers")), QByteArray("5\tSubject: a b c\n"));
        // Nothing to write makes no file.
        SaveHeldHeaderFile(Path("none.headers").toStdString(), {{5, ""}});
        QVERIFY(!QFile::exists(Path("none.headers")));
    }

    // The held file is what the mailbox would write, whatever the side records
    // hold; a damaged side file still loads every held letter.
    void theHeldFileKeepsItsFormat()
    {
        // Puts the same letter into either set of stores, so the header lines are the one
        // difference between them.
        const auto fill = [](CStores& stores, bool withHeaders)
        {
            auto email = std::make_unique<CEmail>();
            email->SetId(12);
            email->SetTo("emma@vimlo.test");
            email->SetFrom("onkel@fremmed.example");
            email->SetTime(1799064000);
            email->SetBody("Hei Emma! Vil du ha godteri?\r\n");
            stores.held.Add(std::move(email), withHeaders ? "From: Snill Onkel <onkel@fremmed.example>\r\n"
                                                            "Subject: Godteri\r\n"
                                                          : "");
        };
        CStores plain;
        // Only the mailbox is named; the held file, its header file and the block list take their
        // names from it.
        plain.mailbox.SetFileName(Path("plain.vimlo").toStdString());
        fill(plain, false);
        plain.held.Save();
        CStores kept;
        kept.mailbox.SetFileName(Path("emails.vimlo").toStdString());
        fill(kept, true);
        // True because the pair was not blocked before.
        QVERIFY(kept.held.GetBlocked().Block("emma@vimlo.test", "onkel@fremmed.example"));
        kept.held.Save();
        // The block list has its own save; held.Save does not stand in for it here.
        kept.held.SaveBlocked();
        QCOMPARE(ReadAll(Path("emails.vimlo.held")), ReadAll(Path("plain.vimlo.held")));
        QVERIFY(!QFile::exists(Path("plain.vimlo.held.headers")));
        QVERIFY(!QFile::exists(Path("plain.vimlo.blocked")));
        // Saving held mail does not write the mailbox.
        QVERIFY(!QFile::exists(Path("emails.vimlo")));
        // The CR LF after each header line is gone: a tab before each field and one LF after the
        // letter take its place.
        QCOMPARE(ReadAll(Path("emails.vimlo.held.headers")),
                 QByteArray("12\tFrom: Snill Onkel <onkel@fremmed.example>\tSubject: Godteri\n"));

        CStores reloaded;
        reloaded.mailbox.SetFileName(Path("emails.vimlo").toStdString());
        // This one call reads all three files: the letters, their header lines and the block list
        // checked below.
        reloaded.held.Load();
        QCOMPARE(reloaded.held.GetCount(), 1);
        QCOMPARE(reloaded.held.GetHeaderLines(12),
                 std::string("From: Snill Onkel <onkel@fremmed.example>\r\nSubject: Godteri\r\n"));
        // Letter case is ignored in both the reader's and the sender's address.
        QVERIFY(reloaded.held.GetBlocked().IsBlocked("Emma@Vimlo.test", "onkel@FREMMED.example"));

        // A letter taken out takes its lines along at the next save.
        QVERIFY(reloaded.held.Take(12) != nullptr);
        reloaded.held.Save();
        QCOMPARE(ReadAll(Path("emails.vimlo.held.headers")), QByteArray());

        WriteAll(Path("emails.vimlo.held.headers"), QByteArray("\xff\xfe garbage\n12", 14));
        // The save above left the held file without the letter, so a good copy is put back; now
        // only the header file is damaged.
        WriteAll(Path("emails.vimlo.held"), ReadAll(Path("plain.vimlo.held")));
        CStores damaged;
        damaged.mailbox.SetFileName(Path("emails.vimlo").toStdString());
        // Does not throw, unlike a load of a damaged held file: without its side records a letter
        // loses its header lines, but its body and addresses are still there.
        damaged.held.Load();
        QCOMPARE(damaged.held.GetCount(), 1);
        QCOMPARE(damaged.held.GetHeaderLines(12), std::string());
        QCOMPARE(damaged.held.GetAt(0)->GetBody(), std::string("Hei Emma! Vil du ha godteri?\r\n"));
    }

    void blockListKeepsWhatCanBeRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("read"); // "reader sender count"
        // Each line holds reader, sender and count, parted by tabs. The count 0 is a valid entry:
        // blocked, but nothing dropped yet.
        QTest::newRow("good") << QByteArray("emma@v.test\to@f.example\t3\nkari@v.test\to@f.example\t0\n")
                              << QStringList({"emma@v.test o@f.example 3", "kari@v.test o@f.example 0"});
        QTest::newRow("CR LF") << QByteArray("emma@v.test\to@f.example\t3\r\n")
                               << QStringList({"emma@v.test o@f.example 3"});
        // A count that cannot be read becomes 0, and the sender stays blocked.
        QTest::newRow("count unreadable")
            << QByteArray("emma@v.test\to@f.example\tmange\n") << QStringList({"emma@v.test o@f.example 0"});
        QTest::newRow("count missing")
            << QByteArray("emma@v.test\to@f.example\n") << QStringList({"emma@v.test o@f.example 0"});
        // Too large a number is treated like an unreadable one: it becomes 0 and is not cut to the
        // largest value that fits.
        QTest::newRow("count too large") << QByteArray("emma@v.test\to@f.example\t99999999999\n")
                                         << QStringList({"emma@v.test o@f.example 0"});
        // An empty sender, a missing sender and a line without tabs are all skipped, since a block
        // needs both addresses.
        QTest::newRow("no sender") << QByteArray("emma@v.test\t\t3\nemma@v.test\nx\n") << QStringList();
        QTest::newRow("no reader") << QByteArray("\to@f.example\t3\n") << QStringList();
        // Addresses that differ only in letter case are one pair. The first line wins with its
        // spelling and its count of 3; the second neither replaces it with 5 nor adds up to 8.
        QTest::newRow("twice, other case")
            << QByteArray("emma@v.test\to@f.example\t3\nEMMA@v.test\tO@f.example\t5\n")
            << QStringList({"emma@v.test o@f.example 3"});
        QTest::newRow("no line end") << QByteArray("emma@v.test\to@f.example\t2")
                                     << QStringList({"emma@v.test o@f.example 2"});
    }

    // Turns the entries into short texts so that a failed row shows the lists in a readable form.
    void blockListKeepsWhatCanBeRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, read);
        WriteAll(Path("b.blocked"), file);
        CBlockedSenders blocked;
        blocked.Load(Path("b.blocked").toStdString());
        QStringList got;
        for (const BlockedSender& entry : blocked.GetAll())
            got << QString::fromStdString(entry.reader + " " + entry.sender + " " +
                                          std::to_string(entry.dropped));
        QCOMPARE(got, read);
    }

    void blockListCountsAndUnblocks()
    {
        CBlockedSenders blocked;
        QVERIFY(blocked.Block("emma@v.test", "o@f.example"));
        // The same pair in other letters is not added again, and the result says so.
        QVERIFY(!blocked.Block("EMMA@v.test", "o@F.example"));
        QVERIFY(!blocked.IsBlocked("kari@v.test", "o@f.example"));
        // Blocks belong to one reader: Kari has not blocked this sender, so nothing is counted for
        // her and no entry is made.
        QVERIFY(!blocked.CountDropped("kari@v.test", "o@f.example"));
        QVERIFY(blocked.CountDropped("emma@v.test", "O@f.example"));
        QVERIFY(blocked.CountDropped("emma@v.test", "o@f.example"));
        blocked.Save(Path("c.blocked").toStdString());
        // The count went from 0 to 2 by the two calls for Emma. The addresses keep the spelling
        // from the first Block.
        QCOMPARE(ReadAll(Path("c.blocked")), QByteArray("emma@v.test\to@f.example\t2\n"));
        QVERIFY(blocked.Unblock("Emma@v.test", "o@f.example"));
        QVERIFY(!blocked.Unblock("emma@v.test", "o@f.example"));
        // The list is empty now, but its file is there from the save before. That save must clear
        // the old line, or the next load would block the sender again.
        blocked.Save(Path("c.blocked").toStdString());
        QCOMPARE(ReadAll(Path("c.blocked")), QByteArray());
        // An empty list makes no file; one that cannot be read blocks nobody.
        blocked.Save(Path("d.blocked").toStdString());
        QVERIFY(!QFile::exists(Path("d.blocked")));
        QVERIFY(QDir(m_dir.path()).mkpath("e.blocked"));
        blocked.Load(Path("e.blocked").toStdString());
        QVERIFY(blocked.GetAll().empty());
    }
};

// Makes the main function that runs the slots above. The .moc include below belongs to it, as the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(HeldSideFilesTest)
#include "HeldSideFilesTest.moc"
