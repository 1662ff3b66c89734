// The family's own symbols in the data folder: their names, the words file
// read back, their words added after the shipped ones, and a symbol removed
// while letters that use its word are kept.

#include "model/OwnSymbols.h"
#include "model/Email.h"
#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/User.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const std::string kNorsk = "Norsk\nnatur_cat katt\nnatur_sun sol\nmood_happy glad\n";
const std::string kEnglish = "English\nnatur_cat cat\nnatur_sun sun\nmood_happy happy\n";

void Touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BM");
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class OwnSymbolsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    std::string DataFolder() const { return m_dir.path().toStdString() + "/"; }

    // Language files for the two tables, read as the program does.
    void LoadLanguages(CLanguageList& languages)
    {
        QDir(m_dir.path()).mkpath("Languages");
        for (const auto& [file, text] :
             {std::pair{"norsk.language", kNorsk}, std::pair{"english.language", kEnglish}})
        {
            QFile out(m_dir.filePath(QString("Languages/") + file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text.data(), static_cast<qint64>(text.size()));
        }
        QVERIFY(languages.FindLanguages(m_dir.filePath("Languages").toStdString()).empty());
        QVERIFY(languages.LoadWords().empty());
    }

  private slots:
    void init() { QDir(m_dir.filePath("OwnSymbols")).removeRecursively(); }

    void namesSayCategoryAndNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        QTest::newRow("people") << "hum_own1" << true;
        QTest::newRow("play, two digits") << "play_own12" << true;
        QTest::newRow("shipped") << "natur_cat" << false;
        QTest::newRow("no number") << "hum_own" << false;
        QTest::newRow("no keyword") << "x_own3" << false;
        QTest::newRow("letters after the number") << "hum_own3a" << false;
        QTest::newRow("a shipped word with own in it") << "house_town" << false;
    }

    void namesSayCategoryAndNumber()
    {
        QFETCH(QString, name);
        QFETCH(bool, own);
        QCOMPARE(IsOwnSymbolName(name.toStdString()), own);
    }

    void newNamesTakeTheNextNumber()
    {
        COwnSymbols own(DataFolder());
        QCOMPARE(own.NewName(5), std::string("natur_own1"));
        own.Put({}, COwnSymbol{"natur_own1", 5, {}});
        own.Put({}, COwnSymbol{"hum_own7", 0, {}});
        QCOMPARE(own.NewName(3), std::string("misc_own8"));
        // Moved to another category, a symbol keeps its number.
        QCOMPARE(COwnSymbols::NameInCategory("hum_own7", 6), std::string("play_own7"));
        QCOMPARE(own.Folder(), DataFolder() + "OwnSymbols");
        QCOMPARE(own.PictureFile("hum_own7"), DataFolder() + "OwnSymbols/hum_own7.bmp");
    }

    void wordsFileReadsBack()
    {
        COwnSymbols own(DataFolder());
        // "Blåbær" in Windows-1252, written with a capital.
        own.Put({}, COwnSymbol{"natur_own1", 5, {{"Norsk", "pusur"}, {"English", "pussy"}}});
        own.Put({}, COwnSymbol{"food_own2",
                               1,
                               {{"Norsk", "bl\xe5"
                                          "b\xe6r"}}});
        own.Save();
        const QByteArray file = Read(m_dir.filePath("OwnSymbols/words.txt"));
        QVERIFY(file.startsWith("#"));
        QVERIFY2(file.contains("Norsk natur_own1 pusur\n"), file.constData());
        QVERIFY(file.contains("Norsk food_own2 bl\xe5"
                              "b\xe6r\n"));
        // Only the pictures make symbols; the file gives them their words.
        Touch(m_dir.filePath("OwnSymbols/natur_own1.bmp"));
        Touch(m_dir.filePath("OwnSymbols/food_own2.bmp"));
        // A picture the program did not name, and lines it does not write.
        Touch(m_dir.filePath("OwnSymbols/sun.bmp"));
        QFile words(m_dir.filePath("OwnSymbols/words.txt"));
        QVERIFY(words.open(QIODevice::Append));
        words.write("Norsk natur_own1\nDeutsch natur_own1 Mieze extra\nSvenska natur_own1 MISSE\r\n");
        words.close();

        COwnSymbols read(DataFolder());
        read.Load();
        QCOMPARE(read.GetAll().size(), std::size_t(2));
        const COwnSymbol* cat = read.Find("natur_own1");
        QVERIFY(cat != nullptr);
        QCOMPARE(cat->category, 5);
        const std::map<std::string, std::string> expected{
            {"English", "pussy"}, {"Norsk", "pusur"}, {"Svenska", "misse"}};
        QCOMPARE(cat->words, expected);
        QCOMPARE(read.Find("food_own2")->words.at("Norsk"), std::string("bl\xe5"
                                                                        "b\xe6r"));
        QVERIFY(read.Find("sun") == nullptr);
    }

    void wordsAreTakenPerLanguage()
    {
        COwnSymbols own(DataFolder());
        own.Put({}, COwnSymbol{"natur_own1", 5, {{"Norsk", "pusur"}}});
        QCOMPARE(own.WordTakenBy("Norsk", "PUSUR", ""), std::optional<std::string>("natur_own1"));
        QCOMPARE(own.WordTakenBy("Norsk", "pusur", "natur_own1"), std::nullopt);
        QCOMPARE(own.WordTakenBy("English", "pusur", ""), std::nullopt);
    }

    void ownWordsComeAfterTheShippedOnes()
    {
        CLanguageList languages;
        LoadLanguages(languages);
        const int norsk = languages.FindLanguage("Norsk");
        // Read before the own word is there, so that a memory of it would show.
        QCOMPARE(languages.MatchWord(norsk, "pusurene"), std::nullopt);
        COwnSymbols own(DataFolder());
        own.Put({},
                COwnSymbol{"natur_own1", 5, {{"Norsk", "pusur"}, {"English", "Pussy"}, {"Klingon", "x"}}});
        // A shipped word wins over an own one, as the first pair of a file does.
        own.Put({}, COwnSymbol{"hum_own2", 0, {{"Norsk", "sol"}}});
        AddOwnWords(own, languages);
        QCOMPARE(languages.WordToSymbol(norsk, "Pusur"), std::string("natur_own1"));
        QCOMPARE(languages.SymbolToWord(languages.FindLanguage("English"), "natur_own1"),
                 std::string("pussy"));
        QCOMPARE(languages.WordToSymbol(norsk, "sol"), std::string("natur_sun"));
        QCOMPARE(languages.FindSymbol(norsk, "katt"), std::optional<std::string>("natur_cat"));
        QCOMPARE(languages.FindSymbol(norsk, "hund"), std::nullopt);
        QCOMPARE(languages.MatchWord(norsk, "pusurene"), std::optional<std::string>("natur_own1"));
        QCOMPARE(languages.GetAt(norsk).m_arrWords.size(), std::size_t(5));
        QCOMPARE(languages.FindLanguage("Klingon"), -1);
    }

    // A letter that uses an own symbol's word keeps its text when the symbol
    // is removed; read again with the tables of the next start, the word
    // shows no picture and the other words still do.
    void removedSymbolKeepsTheLetter()
    {
        COwnSymbols own(DataFolder());
        own.Put({}, COwnSymbol{"natur_own1", 5, {{"Norsk", "pusur"}}});
        own.Save();
        Touch(m_dir.filePath("OwnSymbols/natur_own1.bmp"));

        CSession session;
        session.SetFileName(m_dir.filePath("configuration.vimlo").toStdString());
        const auto read = [&](CEmail& email)
        {
            COwnSymbols onDisk(DataFolder());
            onDisk.Load();
            CLanguageList languages;
            LoadLanguages(languages);
            AddOwnWords(onDisk, languages);
            CSymbolLibrary library(session);
            library.SetFileName(m_dir.filePath("symbols.vimlo").toStdString());
            std::vector<std::unique_ptr<CSymbol>> symbols;
            for (const COwnSymbol& symbol : onDisk.GetAll())
            {
                symbols.push_back(std::make_unique<CSymbol>());
                symbols.back()->SetName(symbol.name);
            }
            symbols.push_back(std::make_unique<CSymbol>());
            symbols.back()->SetName("natur_sun");
            library.AddAll(std::move(symbols));
            email.DecodeSymbolsIn("Norsk", languages, library);
            QStringList names;
            for (int i = 0; i < email.GetSymbolCount(); ++i)
                names << QString::fromStdString(library.FindById(email.GetSymbolAt(i))->GetName());
            return names;
        };
        CEmail letter;
        letter.SetBody("VIMLO: pusur sol \r\n");
        QCOMPARE(read(letter), QStringList({"natur_own1", "natur_sun"}));

        own.Remove("natur_own1");
        own.Save();
        QVERIFY(QFile::remove(m_dir.filePath("OwnSymbols/natur_own1.bmp")));
        CEmail again;
        again.SetBody(letter.GetBody());
        QCOMPARE(read(again), QStringList({"natur_sun"}));
        QCOMPARE(again.GetBody(), std::string("VIMLO: pusur sol \r\n"));
        // Its word is kept as a removed symbol's: letters that use it are
        // known to mean a symbol that is gone, and its number is not given again.
        QVERIFY(Read(m_dir.filePath("OwnSymbols/words.txt")).contains("removed Norsk natur_own1 pusur\n"));
        COwnSymbols onDisk(DataFolder());
        onDisk.Load();
        QVERIFY(onDisk.GetAll().empty());
        QCOMPARE(onDisk.GetRemoved().size(), std::size_t(1));
        QCOMPARE(onDisk.NewName(5), std::string("natur_own2"));
        CLanguageList languages;
        LoadLanguages(languages);
        AddOwnWords(onDisk, languages);
        QCOMPARE(languages.FindSymbol(languages.FindLanguage("Norsk"), "pusur"),
                 std::optional<std::string>("natur_own1"));
        // A new symbol may take the word: then it is the removed one's no more.
        onDisk.Put({}, COwnSymbol{"hum_own2", 0, {{"Norsk", "pusur"}}});
        QVERIFY(onDisk.GetRemoved().empty());
        onDisk.Save();
        QVERIFY(!Read(m_dir.filePath("OwnSymbols/words.txt")).contains("removed"));
    }
};

QTEST_APPLESS_MAIN(OwnSymbolsTest)
#include "OwnSymbolsTest.moc"
