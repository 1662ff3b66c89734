// Language files: how they are found and read, and the lookups both ways.

#include "model/LanguageList.h"
#include "platform/Windows1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class LanguageTest : public QObject
{
    Q_OBJECT

  private slots:
    void parsing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QStringList>("pairs"); // "symbol=word"
        QTest::newRow("one pair a line, final line break")
            << QByteArray("Norsk\r\napple eple\r\nhouse hus\r\n") << QByteArray("Norsk")
            << QStringList{"apple=eple", "house=hus"};
        QTest::newRow("any white space")
            << QByteArray("  English\tapple \n\n apple\thouse   house") << QByteArray("English")
            << QStringList{"apple=apple", "house=house"};
        QTest::newRow("only a name") << QByteArray("Dansk\n") << QByteArray("Dansk") << QStringList{};
        QTest::newRow("empty file") << QByteArray("") << QByteArray("") << QStringList{};
        QTest::newRow("a lone last word is ignored")
            << QByteArray("Norsk\ncat katt\ndog") << QByteArray("Norsk") << QStringList{"cat=katt"};
        QTest::newRow("lower case by the code page, name as written")
            << QByteArray("Svensk\nBLUEBERRY BL\xC5\x42\xC6R\n\x8A\x8C\x8E\x9F \xC0\xD7\xDE")
            << QByteArray("Svensk")
            << QStringList{QString::fromLatin1("blueberry=bl\xE5"
                                               "b\xE6r"),
                           QString::fromLatin1("\x9A\x9C\x9E\xFF=\xE0\xD7\xFE")};
        QTest::newRow("over-long words are cut and keep the pairs")
            << (QByteArray("Norsk\n") + QByteArray(90, 'S') + " " + QByteArray(85, 'w') + "\ncat katt\n")
            << QByteArray("Norsk") << QStringList{QString(80, 's') + "=" + QString(80, 'w'), "cat=katt"};
    }

    void parsing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, name);
        QFETCH(QStringList, pairs);
        CLanguage language;
        CLanguageList::ParseWords(text.toStdString(), language);
        QCOMPARE(QByteArray::fromStdString(language.m_strName), name);
        QStringList read;
        for (const CWordPair& pair : language.m_arrWords)
            read << QString::fromLatin1(pair.m_strSymbol) + "=" + QString::fromLatin1(pair.m_strWord);
        QCOMPARE(read, pairs);
    }

    void lookups()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("a-norsk.language"),
                  "Norsk\nApple Eple\nhouse hus\nhouse bolig\nblueberry bl\xC5\x62\xE6r\ncar BIL\n");
        WriteFile(dir.filePath("b-english.language"), "English\napple apple\nhouse house\n");
        WriteFile(dir.filePath("c-same-name.language"), "Norsk\napple annet\n");
        WriteFile(dir.filePath("notes.txt"), "Tysk\napple Apfel\n");
        WriteFile(dir.filePath(".hidden.language"), "Skjult\n");
        QVERIFY(QDir(dir.path()).mkdir("folder.language"));

        CLanguageList languages;
        QVERIFY(languages.FindLanguages(dir.path().toStdString()).empty());
        QVERIFY(languages.LoadWords().empty());
        QCOMPARE(languages.GetCount(), 3);
        QCOMPARE(languages.FindLanguage("Norsk"), 0);
        QCOMPARE(languages.FindLanguage("English"), 1);
        QCOMPARE(languages.FindLanguage("norsk"), -1);
        QCOMPARE(languages.FindLanguage("Tysk"), -1);

        QCOMPARE(languages.SymbolToWord(0, "APPLE"), std::string("eple"));
        QCOMPARE(languages.SymbolToWord(0, "house"), std::string("hus")); // first pair wins
        QCOMPARE(languages.SymbolToWord(1, "house"), std::string("house"));
        QCOMPARE(languages.SymbolToWord(0, "moon"), std::string("error"));
        QCOMPARE(languages.SymbolToWord(-1, "apple"), std::string("error"));
        QCOMPARE(languages.SymbolToWord(3, "apple"), std::string("error"));
        // Without the stand-in word, for speech: a missing word is no word.
        QCOMPARE(languages.FindWord(0, "APPLE").value_or("none"), std::string("eple"));
        QVERIFY(!languages.FindWord(0, "moon"));
        QVERIFY(!languages.FindWord(-1, "apple"));
        QVERIFY(!languages.FindWord(3, "apple"));

        QCOMPARE(languages.WordToSymbol(0, "BIL"), std::string("car"));
        QCOMPARE(languages.WordToSymbol(0, "bolig"), std::string("house"));
        QCOMPARE(languages.WordToSymbol(0, "BL\xC5"
                                           "B\xC6R"),
                 std::string("blueberry"));
        QCOMPARE(languages.WordToSymbol(0, "apple"), std::string("error"));
        QCOMPARE(languages.WordToSymbol(-1, "eple"), std::string("error"));
    }

    void missingFilesAreReported()
    {
        QTemporaryDir dir;
        const std::string notFound = "Beklager, men klarte ikke \xE5 finne spr\xE5kfilene";
        {
            CLanguageList languages;
            QCOMPARE(languages.FindLanguages(dir.filePath("Languages").toStdString()),
                     std::vector<std::string>{notFound});
            QCOMPARE(languages.GetCount(), 0);
        }
        {
            CLanguageList languages; // a folder without language files
            QCOMPARE(languages.FindLanguages(dir.path().toStdString()), std::vector<std::string>{notFound});
        }
        {
            // A file that disappears before it is read keeps an empty name.
            WriteFile(dir.filePath("gone.language"), "Borte\n");
            CLanguageList languages;
            QCOMPARE(languages.FindLanguages(dir.path().toStdString()), std::vector<std::string>());
            QFile::remove(dir.filePath("gone.language"));
            QCOMPARE(languages.LoadWords(), std::vector<std::string>{"No such file or directory"});
            QCOMPARE(languages.GetCount(), 1);
            QCOMPARE(languages.GetAt(0).m_strName, std::string());
        }
    }

    // Received words in the forms people write them, in the shipped languages.
    void wordForms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("symbol");
        QTest::newRow("definite singular") << "Norsk" << QByteArray("hunden") << QByteArray("natur_dog");
        QTest::newRow("definite plural") << "Norsk" << QByteArray("Hundene") << QByteArray("natur_dog");
        QTest::newRow("plural") << "Norsk" << QByteArray("kaker") << QByteArray("food_cake");
        QTest::newRow("past tense") << "Norsk" << QByteArray("elsket") << QByteArray("misc_adore");
        QTest::newRow("definite, letter of the code page")
            << "Norsk" << QByteArray("h\xE5nden") << QByteArray("hum_hand");
        QTest::newRow("English plural") << "English" << QByteArray("dogs") << QByteArray("natur_dog");
        QTest::newRow("English verb") << "English" << QByteArray("loves") << QByteArray("misc_adore");
        QTest::newRow("extra word") << "Norsk" << QByteArray("lykkelig") << QByteArray("mood_beaming");
        QTest::newRow("extra word, another") << "Norsk" << QByteArray("blid") << QByteArray("mood_beaming");
        QTest::newRow("English extra word") << "English" << QByteArray("glad") << QByteArray("mood_beaming");
        QTest::newRow("extra word in a form") << "Norsk" << QByteArray("klemmene") << QByteArray("misc_hug");
        QTest::newRow("no such word in any form") << "Norsk" << QByteArray("mormor") << QByteArray("none");
        QTest::newRow("a little word stays itself") << "Norsk" << QByteArray("og") << QByteArray("none");
        QTest::newRow("a little word in a form") << "English" << QByteArray("wanted") << QByteArray("none");
        QTest::newRow("a German little word") << "Deutsch" << QByteArray("und") << QByteArray("none");
        QTest::newRow("an English little word") << "English" << QByteArray("Under") << QByteArray("none");
        QTest::newRow("who a letter is about") << "Norsk" << QByteArray("hun") << QByteArray("misc_she");
        QTest::newRow("a core word that tells") << "Norsk" << QByteArray("hjelp") << QByteArray("misc_sos");
    }

    void wordForms()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, symbol);
        CLanguageList languages;
        languages.FindLanguages(VIMLO_LANGUAGES);
        languages.LoadWords();
        const int index = languages.FindLanguage(language.toStdString());
        QVERIFY(index >= 0);
        QCOMPARE(QByteArray::fromStdString(languages.MatchWord(index, word.toStdString()).value_or("none")),
                 symbol);
    }

    // The extra words are further pairs of a symbol: its own word is still the
    // one written, and the plain lookups read the file as they always did.
    void extraWordsKeepTheOwnWord()
    {
        CLanguageList languages;
        languages.FindLanguages(VIMLO_LANGUAGES);
        languages.LoadWords();
        const int norsk = languages.FindLanguage("Norsk");
        const int english = languages.FindLanguage("English");
        QCOMPARE(languages.SymbolToWord(norsk, "mood_beaming"), std::string("glad"));
        QCOMPARE(languages.SymbolToWord(english, "mood_beaming"), std::string("happy"));
        QCOMPARE(languages.WordToSymbol(norsk, "lykkelig"), std::string("mood_beaming"));
        // WordToSymbol is the exact lookup of symbol lines: no forms.
        QCOMPARE(languages.WordToSymbol(norsk, "hunden"), std::string("error"));
    }

    // A word that two symbols could take: its own pair wins over another's
    // stem, and between stems the first pair in file order wins.
    void twoSymbolsForOneWord_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("symbol");
        QTest::newRow("the exact word, though a stem came first") << QByteArray("huset") << QByteArray("b");
        QTest::newRow("the exact word in capitals") << QByteArray("HUSET") << QByteArray("b");
        QTest::newRow("by stem, the first pair in file order") << QByteArray("husene") << QByteArray("a");
        QTest::newRow("the first of two pairs of one word") << QByteArray("sol") << QByteArray("c");
        QTest::newRow("by stem of that word") << QByteArray("sola") << QByteArray("c");
    }

    void twoSymbolsForOneWord()
    {
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, symbol);
        CLanguage language;
        CLanguageList::ParseWords("Norsk\na hus\nb huset\nc sol\nd sol\n", language);
        QVERIFY(language.m_stemmer != nullptr);
        QTemporaryDir dir;
        WriteFile(dir.filePath("test.language"), "Norsk\na hus\nb huset\nc sol\nd sol\n");
        CLanguageList languages;
        languages.FindLanguages(dir.path().toStdString());
        languages.LoadWords();
        QCOMPARE(QByteArray::fromStdString(languages.MatchWord(0, word.toStdString()).value_or("none")),
                 symbol);
    }

    // A language without a stemmer reads its words exactly, as language files always were read.
    void languageWithoutStemmer()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("x.language"), "Klingon\nnatur_dog hund\n");
        CLanguageList languages;
        languages.FindLanguages(dir.path().toStdString());
        languages.LoadWords();
        QCOMPARE(languages.MatchWord(0, "HUND"), std::optional<std::string>("natur_dog"));
        QCOMPARE(languages.MatchWord(0, "hunden"), std::nullopt);
        QCOMPARE(languages.MatchWord(-1, "hund"), std::nullopt);
    }

    // The little words beside the language files are read from a letter's
    // own text as words, in any form; a symbol line still carries them, and
    // without the list every word is matched.
    void littleWordsStayWords_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("matched");
        QTest::newRow("a little word") << true << QByteArray("and") << QByteArray("none");
        QTest::newRow("a little word in capitals") << true << QByteArray("AND") << QByteArray("none");
        QTest::newRow("a little word in a form") << true << QByteArray("wanted") << QByteArray("none");
        QTest::newRow("another word in a form") << true << QByteArray("dogs") << QByteArray("natur_dog");
        QTest::newRow("no list: a little word too") << false << QByteArray("and") << QByteArray("misc_and");
        QTest::newRow("no list: in a form") << false << QByteArray("wanted") << QByteArray("misc_want");
    }

    void littleWordsStayWords()
    {
        QFETCH(bool, listed);
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, matched);
        QTemporaryDir dir;
        WriteFile(dir.filePath("english.language"),
                  "English\r\nmisc_and and\r\nmisc_want want\r\nnatur_dog dog\r\n");
        if (listed)
            WriteFile(dir.filePath(QString::fromUtf8(CLanguageList::kLittleWordsFileName.data())),
                      "# little words\nMISC_AND\n misc_want \n\n");
        CLanguageList languages;
        languages.FindLanguages(dir.path().toStdString());
        QCOMPARE(languages.LoadWords(), std::vector<std::string>());
        QCOMPARE(languages.GetCount(), 1);
        QCOMPARE(QByteArray::fromStdString(languages.MatchWord(0, word.toStdString()).value_or("none")),
                 matched);
        QCOMPARE(languages.WordToSymbol(0, "and"), std::string("misc_and"));
        QCOMPARE(languages.WordToSymbol(0, "want"), std::string("misc_want"));
    }

    void windows1252Conversions()
    {
        for (int byte = 0; byte < 256; ++byte)
        {
            const std::string one(1, static_cast<char>(byte));
            QCOMPARE(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(one)), one);
        }
        QCOMPARE(platform::Cp1252ToUtf8("\x80\x96\x85\x9F"), std::string("\u20AC\u2013\u2026\u0178"));
        QCOMPARE(platform::Utf8ToCp1252("\u4E2D\xFF"), std::string("??"));
        // The same reader drops what it cannot give when asked to; a real '?' stays.
        QCOMPARE(platform::Utf8ToCp1252("a\u4E2D?\xFF\xC3"
                                        "b",
                                        platform::Unmappable::Drop),
                 std::string("a?b"));
        QCOMPARE(platform::Utf8ToCp1252("\xF0\x9F\x90\xB6"), std::string("?"));
        QCOMPARE(platform::ToLowerCp1252("\xC5\xD8\xC6\xDF\xFF\xD7Z"),
                 std::string("\xE5\xF8\xE6\xDF\xFF\xD7z"));
    }
};

QTEST_GUILESS_MAIN(LanguageTest)
#include "LanguageTest.moc"
