// The language files the program ships: each has one word of its own for
// every shipped symbol, written as Windows-1252, and a letter of any symbols
// reaches its reader as the same pictures whichever languages the writer and
// the reader use.

#include "model/Email.h"
#include "model/EncodeSymbolLine.h"
#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/User.h"
#include "platform/speech/Voices.h"
#include "screens/compose/SymbolLoader.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::size_t kPlaces = 12;

// One machine's symbol library, loaded from the shipped pictures.
struct CMachine
{
    QTemporaryDir dir;
    CSession session;
    CSymbolLibrary library{session};
    CSymbolImages images;

    bool Load()
    {
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        library.SetFileName(dir.filePath("symbols.vimlo").toStdString());
        return LoadSymbolPictures(VIMLO_DATA "/Symbols", library, images);
    }
};

QString Text(const std::string& cp1252)
{
    return QStringDecoder("windows-1252").decode(QByteArray::fromStdString(cp1252));
}

// Bytes that Windows-1252 leaves undefined: a file holding one was written in
// another code page.
bool HasUndefinedByte(const std::string& text)
{
    for (const char byte : text)
    {
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            return true;
    }
    return false;
}

// A word with letters beyond ASCII that is also valid UTF-8 was written as
// UTF-8 ("blÃ¥bÃ¦r"), and a child would see it so in every mail program.
bool LooksLikeUtf8(const std::string& word)
{
    bool beyondAscii = false;
    for (const char byte : word)
        beyondAscii = beyondAscii || static_cast<unsigned char>(byte) >= 0x80;
    if (!beyondAscii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArray::fromStdString(word));
    return !decoder.hasError() && !decoded.contains(QChar::ReplacementCharacter);
}

// A word is letters, ASCII digits (the number symbols) and hyphens.
bool IsOneWord(const QString& word)
{
    if (word.isEmpty())
        return false;
    for (const QChar c : word)
    {
        if (!c.isLetter() && !(c >= u'0' && c <= u'9') && c != u'-')
            return false;
    }
    return true;
}

} // namespace

class ShippedLanguagesTest : public QObject
{
    Q_OBJECT

    CMachine m_writer;
    CLanguageList m_languages;

    int Language(const QString& name) const { return m_languages.FindLanguage(name.toStdString()); }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_writer.Load());
        QVERIFY(m_writer.library.GetCount() > 0);
        // Every file is found and opens: nothing to tell the adult.
        QCOMPARE(m_languages.FindLanguages(VIMLO_DATA "/Languages"), std::vector<std::string>());
        QCOMPARE(m_languages.LoadWords(), std::vector<std::string>());
    }

    // Bokmål, English, nynorsk, Swedish, Danish, Finnish and German, each
    // under the name its speakers use, each with a voice to speak it.
    void theSevenLanguagesAreShipped()
    {
        std::set<QString> names;
        for (int i = 0; i < m_languages.GetCount(); ++i)
        {
            const std::string& name = m_languages.GetAt(i).m_strName;
            QVERIFY2(names.insert(Text(name)).second, qPrintable(Text(name) + " is shipped twice"));
            QVERIFY2(!platform::VoiceForLanguage(name).empty(), qPrintable(Text(name) + " has no voice"));
        }
        const std::set<QString> expected{"Dansk",   "Deutsch", "English", "Norsk",
                                         "Nynorsk", "Suomi",   "Svenska"};
        QCOMPARE(names, expected);
    }

    void everySymbolHasAWordOfItsOwn_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* name : {"Norsk", "English", "Nynorsk", "Svenska", "Dansk", "Suomi", "Deutsch"})
            QTest::newRow(name) << QString(name);
    }

    void everySymbolHasAWordOfItsOwn()
    {
        QFETCH(QString, language);
        const int index = Language(language);
        QVERIFY(index >= 0);
        const CLanguage& table = m_languages.GetAt(index);

        QFile file(QString::fromStdString(table.m_strFile));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!HasUndefinedByte(file.readAll().toStdString()), "not Windows-1252");

        std::map<std::string, std::string> symbolOfWord;
        for (int i = 0; i < m_writer.library.GetCount(); ++i)
        {
            const std::string& symbol = m_writer.library.GetAt(i)->GetName();
            const std::optional<std::string> word = m_languages.FindWord(index, symbol);
            const QString where = language + ": " + QString::fromStdString(symbol);
            QVERIFY2(word.has_value(), qPrintable(where + " has no word"));
            QVERIFY2(IsOneWord(Text(*word)), qPrintable(where + " is not one word: " + Text(*word)));
            QVERIFY2(!LooksLikeUtf8(*word), qPrintable(where + " is written as UTF-8"));
            QVERIFY2(*word != "error", qPrintable(where + " is the lookups' word for nothing"));
            const auto [earlier, fresh] = symbolOfWord.emplace(*word, symbol);
            QVERIFY2(fresh, qPrintable(where + " shares " + Text(*word) + " with " +
                                       QString::fromStdString(earlier->second)));
            QCOMPARE(m_languages.WordToSymbol(index, *word), symbol);
        }

        // Every pair names a shipped symbol: a misspelt name would be a word
        // that no letter can carry.
        for (const CWordPair& pair : table.m_arrWords)
            QVERIFY2(m_writer.library.FindByName(pair.m_strSymbol) != nullptr,
                     qPrintable(language + ": no symbol " + QString::fromStdString(pair.m_strSymbol)));
    }

    // Every shipped symbol, twelve to a letter, written by a child of each
    // language to a child of each language (49 pairs), and read on another
    // machine: the line holds the reader's words, and the reader sees the
    // same symbols in the same order.
    void everySymbolArrivesInEveryPairOfLanguages()
    {
        CMachine reader;
        QVERIFY(reader.Load());
        const CSymbolLibrary& library = m_writer.library;

        for (int from = 0; from < m_languages.GetCount(); ++from)
        {
            for (int to = 0; to < m_languages.GetCount(); ++to)
            {
                const QString pair =
                    Text(m_languages.GetAt(from).m_strName) + " to " + Text(m_languages.GetAt(to).m_strName);
                CUser writerChild;
                writerChild.SetLanguage(m_languages.GetAt(from).m_strName);
                CUser readerChild;
                readerChild.SetLanguage(m_languages.GetAt(to).m_strName);
                m_writer.session.SetCurrentUser(&writerChild);
                m_writer.session.SetRecipient(&readerChild);
                reader.session.SetCurrentUser(&readerChild);

                for (int first = 0; first < library.GetCount(); first += static_cast<int>(kPlaces))
                {
                    std::array<std::optional<CSymbolSlot>, kPlaces> places;
                    std::vector<std::string> sent;
                    std::string expectedLine = "VIMLO: ";
                    for (std::size_t place = 0; place < kPlaces; ++place)
                    {
                        const int at = first + static_cast<int>(place);
                        if (at >= library.GetCount())
                            break;
                        const CSymbol* symbol = library.GetAt(at);
                        places[place] = CSymbolSlot{symbol->GetCategory(), symbol->GetImage()};
                        sent.push_back(symbol->GetName());
                        expectedLine += m_languages.SymbolToWord(to, symbol->GetName()) + " ";
                    }
                    const std::string line = EncodeSymbolLine(places, library, m_writer.session, m_languages);
                    QVERIFY2(line == expectedLine, qPrintable(pair + ": " + Text(line)));

                    CEmail email;
                    email.SetBody(line + "\r\n");
                    email.DecodeSymbols(reader.session, m_languages, reader.library);
                    std::vector<std::string> received;
                    for (int i = 0; i < email.GetSymbolCount(); ++i)
                    {
                        const CSymbol* symbol = reader.library.FindById(email.GetSymbolAt(i));
                        QVERIFY(symbol != nullptr);
                        received.push_back(symbol->GetName());
                    }
                    QVERIFY2(received == sent, qPrintable(pair + ": " + Text(line)));
                }
            }
        }
    }
};

QTEST_MAIN(ShippedLanguagesTest)
#include "ShippedLanguagesTest.moc"
