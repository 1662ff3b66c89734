// Emoji in received letters: found in UTF-8, quoted-printable, base64 and
// HTML text, kept in their places among the words, and shown as the symbols
// that picture them, by the table beside the shipped symbols.

#include "model/Emoji.h"
#include "model/Charsets.h"
#include "model/Email.h"
#include "model/EmojiTable.h"
#include "model/HtmlText.h"
#include "model/LanguageList.h"
#include "model/MessageWords.h"
#include "model/MimeText.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/SymbolNames.h"
#include "model/User.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QByteArray kUtf8Plain = "Content-Type: text/plain; charset=utf-8\r\n";

// The items of a message as text: words as they are, emoji as "emoji:" and
// the emoji in UTF-8, words of a symbol line as "line:" and the word.
QStringList Items(const QByteArray& headers, const QByteArray& body)
{
    QStringList items;
    ForEachMessageItem(headers.toStdString(), body.toStdString(),
                       [&](const MessageItem& item)
                       {
                           const std::string text(item.text);
                           switch (item.kind)
                           {
                           case MessageItem::Kind::Emoji:
                               items << "emoji:" + QString::fromStdString(EmojiTextToUtf8(text));
                               break;
                           case MessageItem::Kind::SymbolLineWord:
                               items << "line:" + QString::fromStdString(EmojiTextToUtf8(text));
                               break;
                           case MessageItem::Kind::Word:
                               items << QString::fromStdString(EmojiTextToUtf8(text));
                               break;
                           }
                           return true;
                       });
    return items;
}

std::u32string CodePoints(const QString& emoji)
{
    std::u32string sequence;
    for (const char32_t cp : emoji.toUcs4())
        sequence += cp;
    return sequence;
}

CEmojiTable ShippedTable()
{
    CEmojiTable table;
    if (!table.Load(VIMLO_DATA "/Symbols/emoji.txt"))
        qFatal("no emoji table in " VIMLO_DATA "/Symbols");
    return table;
}

// A Norwegian reader with the shipped languages, every shipped symbol and the emoji table.
struct Reader
{
    QTemporaryDir dir;
    CSession session;
    CSymbolLibrary library{session};
    CLanguageList languages;
    CUser user;

    Reader()
    {
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        session.Load();
        library.SetFileName(dir.filePath("symbols.vimlo").toStdString());
        languages.FindLanguages(VIMLO_DATA "/Languages");
        languages.LoadWords();
        std::vector<std::unique_ptr<CSymbol>> symbols;
        for (const QString& file : QDir(VIMLO_DATA "/Symbols").entryList({"*.bmp"}, QDir::Files, QDir::Name))
        {
            auto symbol = std::make_unique<CSymbol>();
            symbol->SetName(SymbolNameOfFileName(file.toStdString()));
            symbols.push_back(std::move(symbol));
        }
        library.SetEmojiTable(ShippedTable());
        library.AddAll(std::move(symbols));
        user.SetLanguage("Norsk");
        session.SetCurrentUser(&user);
    }

    QStringList Read(const QByteArray& headers, const QByteArray& body)
    {
        CEmail email;
        email.SetMimeHeaders(headers.toStdString());
        email.SetBody(body.toStdString());
        email.DecodeSymbols(session, languages, library);
        QStringList names;
        for (int i = 0; i < email.GetSymbolCount(); ++i)
            names << QString::fromStdString(library.FindById(email.GetSymbolAt(i))->GetName());
        return names;
    }
};

} // namespace

class EmojiTest : public QObject
{
    Q_OBJECT

  private slots:
    void emojiAmongWords_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("after a word, one after another")
            << kUtf8Plain << QByteArray("kake!\u2764\uFE0F\U0001F436\u2600\uFE0F sol")
            << QStringList{"kake", "emoji:\u2764\uFE0F", "emoji:\U0001F436", "emoji:\u2600\uFE0F", "sol"};
        QTest::newRow("skin tone and a joined sequence stay one emoji")
            << kUtf8Plain << QByteArray("\U0001F44D\U0001F3FD\U0001F469\u200D\U0001F3EB!")
            << QStringList{"emoji:\U0001F44D\U0001F3FD", "emoji:\U0001F469\u200D\U0001F3EB"};
        QTest::newRow("gender sign joined, flag, keycap")
            << kUtf8Plain << QByteArray("\U0001F64B\u200D\u2640\uFE0F \U0001F1F3\U0001F1F4 5\uFE0F\u20E3 5")
            << QStringList{"emoji:\U0001F64B\u200D\u2640\uFE0F", "emoji:\U0001F1F3\U0001F1F4",
                           "emoji:5\uFE0F\u20E3", "5"};
        QTest::newRow("a joiner with nothing after it is no part")
            << kUtf8Plain << QByteArray("\U0001F436\u200D hund") << QStringList{"emoji:\U0001F436", "hund"};
        QTest::newRow("in quoted-printable") << QByteArray("Content-Type: text/plain; charset=UTF-8\r\n"
                                                           "Content-Transfer-Encoding: quoted-printable\r\n")
                                             << QByteArray("Hei =F0=9F=98=98=\r\n=E2=9D=A4=EF=B8=8F")
                                             << QStringList{"Hei", "emoji:\U0001F618", "emoji:\u2764\uFE0F"};
        QTest::newRow("in base64")
            << QByteArray("Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n")
            << QByteArray(QByteArray("sol \U0001F31E").toBase64()) << QStringList{"sol", "emoji:\U0001F31E"};
        QTest::newRow("in HTML, as bytes and as entities")
            << QByteArray("Content-Type: text/html; charset=utf-8\r\n")
            << QByteArray("<p>hund\U0001F436</p><p>&#x1F431;&#9728;</p>")
            << QStringList{"hund", "emoji:\U0001F436", "emoji:\U0001F431", "emoji:\u2600"};
        QTest::newRow("a mark byte of the letter's own is no emoji") << kUtf8Plain
                                                                     << QByteArray("\x1A"
                                                                                   "1f436\x1A sol")
                                                                     << QStringList{"1f436", "sol"};
        QTest::newRow("signs Windows-1252 has stay text")
            << kUtf8Plain << QByteArray("\u00A9 \u2122 sol") << QStringList{"sol"};
        QTest::newRow("a symbol line is read as written")
            << kUtf8Plain << QByteArray("VIMLO: sol \U0001F436 ")
            << QStringList{"line:sol", "line:\U0001F436"};
    }

    void emojiAmongWords()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, items);
        QCOMPARE(Items(headers, body), items);
    }

    void emojiAreLeftOutWhenNotKept()
    {
        QCOMPARE(ToWindows1252("a\U0001F436b", "utf-8"), std::string("ab"));
        QCOMPARE(MimeMessageText(kUtf8Plain.toStdString(), "a\U0001F436b"), std::string("ab"));
        QCOMPARE(HtmlToText("&#x1F436;"), std::string());
    }

    void table_data()
    {
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("a symbol's own emoji") << "\U0001F436"
                                              << "natur_dog";
        QTest::newRow("with a variation selector") << "\u2764\uFE0F"
                                                   << "misc_adore";
        QTest::newRow("without one") << "\u2764"
                                     << "misc_adore";
        QTest::newRow("another emoji a symbol pictures") << "\U0001F618"
                                                         << "misc_kiss";
        QTest::newRow("skin tone taken off") << "\u270B\U0001F3FF"
                                             << "hum_hand";
        QTest::newRow("gender sign taken off") << "\U0001F64B\u200D\u2640\uFE0F"
                                               << "hum_i";
        QTest::newRow("a woman's form finds the person's") << "\U0001F469\U0001F3FD\u200D\U0001F3EB"
                                                           << "hum_teacher";
        QTest::newRow("a joined sequence finds its base") << "\U0001F415\u200D\U0001F9BA"
                                                          << "natur_dog";
        QTest::newRow("an unknown sequence finds its first part") << "\U0001F436\u200D\U0001F525"
                                                                  << "natur_dog";
        QTest::newRow("no symbol pictures it") << "\U0001F9FF"
                                               << "";
        QTest::newRow("a flag") << "\U0001F1F3\U0001F1F4"
                                << "";
    }

    void table()
    {
        QFETCH(QString, emoji);
        QFETCH(QString, symbol);
        static const CEmojiTable table = ShippedTable();
        QCOMPARE(QString::fromStdString(table.SymbolOf(CodePoints(emoji))), symbol);
    }

    void tableFileLines()
    {
        CEmojiTable table;
        table.Parse(
            "# a comment 1f436\n\nnatur_dog 1f436 1F415-fe0f\r\nnatur_cat 1f436 1f431\nbad zz 1f\n  \n");
        QCOMPARE(table.SymbolOf(U"\U0001F436"), std::string("natur_dog")); // the first line wins
        QCOMPARE(table.SymbolOf(U"\U0001F415"), std::string("natur_dog"));
        QCOMPARE(table.SymbolOf(U"\U0001F431"), std::string("natur_cat"));
        QCOMPARE(table.SymbolOf(U"\x1f"), std::string("bad"));
        // A gender sign inside a longer sequence: the sequence without it.
        table.Parse("trav_run 1f3c3-200d-27a1\n");
        QCOMPARE(table.SymbolOf(U"\U0001F3C3\u200D\u2640\uFE0F\u200D\u27A1\uFE0F"), std::string("trav_run"));
        QCOMPARE(table.SymbolOf(U"\U0001F3C3"), std::string());
        QCOMPARE(table.SymbolOf(U""), std::string());
        CEmojiTable missing;
        QVERIFY(!missing.Load("/nonexistent/emoji.txt"));
        QVERIFY(missing.IsEmpty());
    }

    // Every shipped symbol has a line (an emoji picture lists its emoji, a
    // drawing of the project's none); every line names a shipped symbol.
    void shippedTableMatchesTheSymbols()
    {
        QFile file(VIMLO_DATA "/Symbols/emoji.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList named;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith('#'))
                named << QString::fromLatin1(line.split(' ').front());
        QStringList pictures;
        for (const QString& bmp : QDir(VIMLO_DATA "/Symbols").entryList({"*.bmp"}, QDir::Files))
            pictures << QString::fromStdString(SymbolNameOfFileName(bmp.toStdString()));
        named.sort();
        pictures.sort();
        QCOMPARE(named, pictures);
    }

    void lettersShowTheirEmoji_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("symbols");
        QTest::newRow("Mormor's reply from her phone")
            << kUtf8Plain
            << QByteArray("S\u00E5 fin kake! \u2764\uFE0F\U0001F436\u2600\uFE0F Mormor elsker deg og hunden "
                          "ogs\u00E5 \U0001F618\r\n")
            << QStringList{"food_cake",  "misc_adore", "natur_dog", "natur_sun",
                           "misc_adore", "natur_dog",  "misc_kiss"};
        QTest::newRow("emoji only, one without a symbol left out")
            << kUtf8Plain << QByteArray("\U0001F9FF\U0001F44D\U0001F3FB\U0001F431")
            << QStringList{"misc_good", "natur_cat"};
        QTest::newRow("a symbol line shows no emoji")
            << QByteArray() << QByteArray("VIMLO: sol \xF0\x9F\x90\xB6 \r\n") << QStringList{"natur_sun"};
    }

    void lettersShowTheirEmoji()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, symbols);
        Reader reader;
        QCOMPARE(reader.Read(headers, body), symbols);
    }

    void spokenTextKeepsEmoji()
    {
        const std::string own = MessageOwnText(
            kUtf8Plain.toStdString(), "Hei \U0001F9FF\U0001F436!\r\n\r\nOn Mon, Anna wrote:\r\n> sol\r\n");
        QCOMPARE(QString::fromStdString(EmojiTextToUtf8(own)), QString("Hei \U0001F9FF\U0001F436!\r\n\r\n"));
    }
};

QTEST_GUILESS_MAIN(EmojiTest)
#include "EmojiTest.moc"
