// An e-mail's texts as the mailbox reads them: in place among the bytes of
// the file, which the e-mails of one file share. Each text ends where the
// next field begins, outlives the mailbox and the archive it was read with,
// and becomes the e-mail's own when it is set; the file is written back byte
// for byte.

#include "TestBytes.h"
#include "model/Mailbox.h"
#include "model/Session.h"
#include "model/StoreFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

struct Texts
{
    std::string to;
    std::string from;
    std::string body;
};

std::string Bytes(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// `length` bytes of every value in turn, so that a text taken a byte too early
// or too late differs.
std::string Pattern(int length, int seed = 0)
{
    std::string text(static_cast<std::size_t>(length), '\0');
    for (int i = 0; i < length; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>((i * 7 + seed) % 256);
    return text;
}

std::unique_ptr<CEmail> MakeEmail(std::uint32_t id, const Texts& texts)
{
    auto email = std::make_unique<CEmail>();
    email->SetId(id);
    email->SetRead(id % 2 == 1);
    email->SetTo(texts.to);
    email->SetFrom(texts.from);
    email->SetTime(1704103200u + id);
    email->SetBody(texts.body);
    return email;
}

// Every stored field, each text with its length, so that one comparison
// shows a text running into its neighbour.
std::string Fields(const CEmail& email)
{
    const auto text = [](const std::string& value)
    { return std::to_string(value.size()) + ":" + value + "|"; };
    return std::to_string(email.GetId()) + "|" + text(email.GetPath()) +
           (email.IsRead() ? "read|" : "unread|") + text(email.GetTo()) + text(email.GetFrom()) +
           std::to_string(email.GetTime()) + "|" + text(email.GetBody());
}

std::string ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// One string as the archive writes it, in the one-byte form.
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

const Texts kBefore{"before@skole.test", "\xC5se@skole.test", "VIMLO: sol hus "};
const Texts kAfter{"after@skole.test", "ola@skole.test", "VIMLO: bil tre katt "};

} // namespace

Q_DECLARE_METATYPE(Texts)

class EmailTextsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CSession m_session;

    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::unique_ptr<CMailbox> NewMailbox(const char* name)
    {
        auto mailbox = std::make_unique<CMailbox>(m_session);
        mailbox->SetFileName(Path(name));
        return mailbox;
    }
    // Saves the e-mails made of these texts, ids from 2, and reads them back.
    std::unique_ptr<CMailbox> SaveAndLoad(const std::vector<Texts>& texts)
    {
        auto mailbox = NewMailbox("emails.vimlo");
        for (std::size_t i = 0; i < texts.size(); ++i)
            mailbox->AddWithReservedId(MakeEmail(static_cast<std::uint32_t>(i + 2), texts[i]),
                                       static_cast<std::uint32_t>(i + 2));
        mailbox->Save();
        auto loaded = NewMailbox("emails.vimlo");
        loaded->Load();
        return loaded;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        m_session.SetFileName(Path("configuration.vimlo"));
    }

    void everyFieldSurvivesARoundTrip_data()
    {
        QTest::addColumn<Texts>("texts");
        QTest::newRow("all empty") << Texts{};
        QTest::newRow("short") << Texts{"b@x", "a@x", "VIMLO: sol "};
        QTest::newRow("only the body") << Texts{"", "", "VIMLO: hus "};
        QTest::newRow("only the sender") << Texts{"", "a@x", ""};
        QTest::newRow("Windows-1252 bytes")
            << Texts{"\x80\x8A\x9F@x", "\xE6\xF8\xE5@x", "\x93Hei\x94 \x96 \x85 \xC6\xD8\xC5 \x80"};
        QTest::newRow("zero bytes inside") << Texts{Bytes(QByteArray("a\0b", 3)), Bytes(QByteArray("\0", 1)),
                                                    Bytes(QByteArray("x\0\0y", 4))};
        QTest::newRow("254-byte body") << Texts{"b@x", "a@x", Pattern(254)};
        QTest::newRow("255-byte body") << Texts{"b@x", "a@x", Pattern(255)};
        QTest::newRow("255-byte address") << Texts{Pattern(255, 1), "a@x", "VIMLO: sol "};
        QTest::newRow("0xFFFD-byte body") << Texts{"b@x", "a@x", Pattern(0xFFFD)};
        QTest::newRow("0xFFFE-byte body") << Texts{"b@x", "a@x", Pattern(0xFFFE)};
        QTest::newRow("long body") << Texts{"b@x", "a@x", Pattern(700000, 3)};
    }

    void everyFieldSurvivesARoundTrip()
    {
        // The e-mail between two others, which share the file's bytes with it.
        QFETCH(Texts, texts);
        const auto loaded = SaveAndLoad({kBefore, texts, kAfter});
        const std::string saved = ReadAll(m_dir.filePath("emails.vimlo"));
        QCOMPARE(loaded->GetCount(), 3);
        QCOMPARE(Fields(*loaded->GetAt(0)), Fields(*MakeEmail(2, kBefore)));
        QCOMPARE(Fields(*loaded->GetAt(1)), Fields(*MakeEmail(3, texts)));
        QCOMPARE(Fields(*loaded->GetAt(2)), Fields(*MakeEmail(4, kAfter)));

        loaded->SetFileName(Path("again.vimlo"));
        loaded->Save();
        QVERIFY(ReadAll(m_dir.filePath("again.vimlo")) == saved);
    }

    void filesCutAnywhereKeepTheRecordsBeforeTheCut()
    {
        const Texts second{"\xE6@x", "\xC5se@x", Pattern(300)};
        std::vector<std::unique_ptr<CEmail>> emails;
        emails.push_back(MakeEmail(2, kBefore));
        emails.push_back(MakeEmail(3, second));
        const std::string bytes = Store([&](CArchive& ar) { WriteRecords(ar, emails); });
        const std::size_t firstEnd =
            4 + 4 + 1 + 4 + Str(kBefore.to).size() + Str(kBefore.from).size() + 4 + Str(kBefore.body).size();
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        {
            std::vector<std::unique_ptr<CEmail>> records;
            try
            {
                Load(bytes.substr(0, cut), [&](CArchive& ar) { ReadRecords<CEmail>(ar, records); });
                QFAIL(qPrintable(QString("no error with the file cut at byte %1").arg(cut)));
            }
            catch (const CArchiveException& error)
            {
                QVERIFY2(QString(error.what()).contains("runs past the end of the file"), error.what());
            }
            // The archive is gone; the whole record's texts are still there.
            QCOMPARE(records.size(), std::size_t{cut >= firstEnd ? 1u : 0u});
            if (!records.empty())
                QCOMPARE(Fields(*records[0]), Fields(*MakeEmail(2, kBefore)));
        }
        std::vector<std::unique_ptr<CEmail>> whole;
        Load(bytes, [&](CArchive& ar) { ReadRecords<CEmail>(ar, whole); });
        QCOMPARE(whole.size(), std::size_t{2});
        QCOMPARE(Fields(*whole[1]), Fields(*MakeEmail(3, second)));
    }

    void settingATextLeavesTheOthersAndTheNeighbours_data()
    {
        QTest::addColumn<int>("field"); // 0 to, 1 from, 2 body
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("a longer address") << 0 << QByteArray("a.much.longer.address@skole.test");
        QTest::newRow("the sender emptied") << 1 << QByteArray();
        QTest::newRow("a body longer than the file") << 2 << QByteArray::fromStdString(Pattern(5000));
        QTest::newRow("a body with zero bytes") << 2 << QByteArray("VIMLO:\0sol", 10);
    }

    void settingATextLeavesTheOthersAndTheNeighbours()
    {
        QFETCH(int, field);
        QFETCH(QByteArray, value);
        const Texts middle{"kari@skole.test", "per@skole.test", "VIMLO: ball hund "};
        const auto loaded = SaveAndLoad({kBefore, middle, kAfter});
        Texts expected = middle;
        CEmail& email = *loaded->GetAt(1);
        switch (field)
        {
        case 0:
            email.SetTo(value.toStdString());
            expected.to = value.toStdString();
            break;
        case 1:
            email.SetFrom(value.toStdString());
            expected.from = value.toStdString();
            break;
        default:
            email.SetBody(value.toStdString());
            expected.body = value.toStdString();
            break;
        }
        QCOMPARE(Fields(email), Fields(*MakeEmail(3, expected)));
        QCOMPARE(Fields(*loaded->GetAt(0)), Fields(*MakeEmail(2, kBefore)));
        QCOMPARE(Fields(*loaded->GetAt(2)), Fields(*MakeEmail(4, kAfter)));

        loaded->Save();
        const auto again = NewMailbox("emails.vimlo");
        again->Load();
        QCOMPARE(Fields(*again->GetAt(1)), Fields(*MakeEmail(3, expected)));
        QCOMPARE(Fields(*again->GetAt(2)), Fields(*MakeEmail(4, kAfter)));
    }

    void textsOutliveTheMailboxTheyWereReadFrom()
    {
        auto loaded = SaveAndLoad({kBefore, kAfter});
        std::unique_ptr<CEmail> taken = loaded->Take(3);
        QVERIFY(taken != nullptr);
        loaded.reset();
        QCOMPARE(Fields(*taken), Fields(*MakeEmail(3, kAfter)));
        const CEmail copy = *taken;
        taken.reset();
        QCOMPARE(Fields(copy), Fields(*MakeEmail(3, kAfter)));
    }

    void wideTextsAreConvertedAndWrittenNarrow()
    {
        // The sender and the body in the wide form (FF FE FF, then UTF-16):
        // "ÆØÅ" and "€–", which the program writes as Windows-1252.
        const std::string record = Dword(2) + Str("") + Dword(0) + Str("b@x") +
                                   Hex("FF FE FF 03 C6 00 D8 00 C5 00") + Dword(1704103202) +
                                   Hex("FF FE FF 02 AC 20 13 20");
        QFile file(m_dir.filePath("emails.vimlo"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string bytes = Dword(1) + record;
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();

        auto loaded = NewMailbox("emails.vimlo");
        loaded->Load();
        std::unique_ptr<CEmail> email = loaded->Take(2);
        loaded.reset();
        QCOMPARE(email->GetFrom(), std::string("\xC6\xD8\xC5"));
        QCOMPARE(email->GetBody(), std::string("\x80\x96"));

        const std::string narrow = Store(
            [&](CArchive& ar)
            {
                ar.WriteDword(1);
                email->Serialize(ar);
            });
        QCOMPARE(ToHex(narrow), ToHex(Dword(1) + Dword(2) + Str("") + Dword(0) + Str("b@x") +
                                      Str("\xC6\xD8\xC5") + Dword(1704103202) + Str("\x80\x96")));
    }

    void mailboxesLargerThanOneReadAreReadWhole()
    {
        // Texts of many lengths, so that records and strings lie across the
        // places where one read from the file ends and the next begins.
        std::vector<Texts> texts;
        for (int i = 0; i < 4000; ++i)
            texts.push_back(
                Texts{Pattern(i % 40, i), Pattern(i % 23 + 1, i + 1), Pattern(i * 37 % 700, i + 2)});
        const auto loaded = SaveAndLoad(texts);
        QCOMPARE(loaded->GetCount(), 4000);
        for (int i = 0; i < 4000; ++i)
            QCOMPARE(Fields(*loaded->GetAt(i)), Fields(*MakeEmail(static_cast<std::uint32_t>(i + 2),
                                                                  texts[static_cast<std::size_t>(i)])));
    }
};

QTEST_GUILESS_MAIN(EmailTextsTest)
#include "EmailTextsTest.moc"
