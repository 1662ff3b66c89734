// The "VIMLO: " line: built from canvas slots in the recipient's language, and
// read back into symbols in the reader's language.

#include "model/SymbolLine.h"
#include "model/Email.h"
#include "model/EncodeSymbolLine.h"
#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/User.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <array>

namespace
{

using Slots = std::array<std::optional<CSymbolSlot>, 12>;

// One machine: its configuration, symbols and languages.
struct Machine
{
    QTemporaryDir dir;
    CSession session;
    CSymbolLibrary library{session};
    CLanguageList languages;

    Machine(const QList<QByteArray>& languageFiles, const QStringList& symbolNames)
    {
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        session.Load();
        library.SetFileName(dir.filePath("symbols.vimlo").toStdString());
        for (int i = 0; i < languageFiles.size(); ++i)
        {
            QFile file(dir.filePath(QString("%1.language").arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write(languageFiles[i]);
        }
        languages.FindLanguages(dir.path().toStdString());
        languages.LoadWords();
        // Symbols in category (index % 2), image (index / 2).
        std::vector<std::unique_ptr<CSymbol>> symbols;
        for (int i = 0; i < symbolNames.size(); ++i)
        {
            auto symbol = std::make_unique<CSymbol>();
            symbol->SetName(symbolNames[i].toStdString());
            symbol->SetCategory(i % 2);
            symbol->SetImage(i / 2);
            symbols.push_back(std::move(symbol));
        }
        library.AddAll(std::move(symbols));
    }

    std::optional<CSymbolSlot> Slot(const std::string& name) const
    {
        const CSymbol* symbol = library.FindByName(name);
        return CSymbolSlot{symbol->GetCategory(), symbol->GetImage()};
    }

    QStringList Decode(const std::string& body, CUser& reader)
    {
        session.SetCurrentUser(&reader);
        CEmail email;
        email.SetBody(body);
        email.DecodeSymbols(session, languages, library);
        QStringList names;
        for (int i = 0; i < email.GetSymbolCount(); ++i)
            names << QString::fromStdString(library.FindById(email.GetSymbolAt(i))->GetName());
        return names;
    }
};

const QByteArray kNorsk = "Norsk\napple eple\nhouse hus\nsun sol\ncat katt\nerror feil\n";
const QByteArray kEnglish = "English\napple apple\nhouse house\nsun sun\ncat cat\n";

} // namespace

class SymbolLineTest : public QObject
{
    Q_OBJECT

  private slots:
    void encoding_data()
    {
        QTest::addColumn<QStringList>("placed"); // slot:symbol
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty canvas") << QStringList{} << "Norsk"
                                      << "VIMLO: ";
        QTest::newRow("slots 0, 5 and 11 in order") << QStringList{"11:sun", "0:apple", "5:house"} << "Norsk"
                                                    << "VIMLO: eple hus sol ";
        QTest::newRow("recipient's language decides") << QStringList{"0:apple", "1:cat"} << "English"
                                                      << "VIMLO: apple cat ";
        QTest::newRow("a symbol the language lacks") << QStringList{"0:moon", "1:cat"} << "English"
                                                     << "VIMLO: error cat ";
        QTest::newRow("language not installed") << QStringList{"0:apple"} << "Tysk"
                                                << "VIMLO: error ";
        QStringList twelve;
        for (int i = 0; i < 12; ++i)
            twelve << QString("%1:cat").arg(i);
        QTest::newRow("twelve slots") << twelve << "Norsk"
                                      << "VIMLO: " + QString("katt ").repeated(12);
    }

    void encoding()
    {
        QFETCH(QStringList, placed);
        QFETCH(QString, language);
        QFETCH(QString, line);
        Machine machine({kNorsk, kEnglish}, {"apple", "house", "sun", "cat", "moon"});
        CUser recipient;
        recipient.SetLanguage(language.toStdString());
        machine.session.SetRecipient(&recipient);
        Slots canvas;
        for (const QString& entry : placed)
        {
            const QStringList parts = entry.split(':');
            canvas[static_cast<std::size_t>(parts[0].toInt())] = machine.Slot(parts[1].toStdString());
        }
        QCOMPARE(QString::fromStdString(
                     EncodeSymbolLine(canvas, machine.library, machine.session, machine.languages)),
                 line);
    }

    void words_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("as sent") << "VIMLO: eple hus \r\n" << QStringList{"eple", "hus"};
        QTest::newRow("no prefix") << "Hei eple hus" << QStringList{};
        QTest::newRow("other capitalisation") << "Vimlo: eple" << QStringList{};
        QTest::newRow("nothing after the prefix") << "VIMLO: " << QStringList{};
        QTest::newRow("only white space after") << "VIMLO:    \r\n \t\r\n" << QStringList{};
        QTest::newRow("text before the prefix") << "Hello\r\nsay VIMLO: sol" << QStringList{"sol"};
        QTest::newRow("two spaces give an empty word")
            << "VIMLO: eple  hus" << QStringList{"eple", "", "hus"};
        QTest::newRow("second prefix is a word")
            << "VIMLO: eple VIMLO: hus" << QStringList{"eple", "VIMLO:", "hus"};
        QTest::newRow("a line break fuses words") << "VIMLO: eple\r\nhus " << QStringList{"eple\r\nhus"};
    }

    void words()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, words);
        QStringList read;
        for (const std::string& word : SymbolLineWords(body.toStdString()))
            read << QString::fromStdString(word);
        QCOMPARE(read, words);
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("readerLanguage");
        QTest::addColumn<QStringList>("symbols");
        QTest::newRow("reader's language") << "VIMLO: eple sol \r\n"
                                           << "Norsk" << QStringList{"apple", "sun"};
        QTest::newRow("unknown words are dropped") << "VIMLO: eple xyz  sol"
                                                   << "Norsk" << QStringList{"apple", "sun"};
        QTest::newRow("capitals decode") << "VIMLO: EPLE Sol"
                                         << "Norsk" << QStringList{"apple", "sun"};
        QTest::newRow("word without an installed symbol") << "VIMLO: katt eple"
                                                          << "Norsk" << QStringList{"apple"};
        QTest::newRow("reader's language, not the sender's") << "VIMLO: eple apple"
                                                             << "English" << QStringList{"apple"};
        // An adult who does not know the prefix is read word by word.
        QTest::newRow("no prefix: the known words") << "Eple, ukjent og sol!"
                                                    << "Norsk" << QStringList{"apple", "sun"};
        QTest::newRow("language not installed") << "VIMLO: eple"
                                                << "Tysk" << QStringList{};
        // Each different word is looked up once: repeats give the same symbol.
        QString manyWords = "VIMLO: eple";
        for (int i = 0; i < 20; ++i)
            manyWords += QString(" ord%1").arg(i);
        manyWords += " sol EPLE hus sol eple ord3 hus";
        QTest::newRow("many different words, repeated")
            << manyWords << "Norsk" << QStringList{"apple", "sun", "apple", "house", "sun", "apple", "house"};
        // A line longer than any message shows: the first symbols only.
        QStringList firstSymbols;
        for (int i = 0; i < CEmail::kMaxSymbols / 2; ++i)
            firstSymbols << "apple"
                         << "sun";
        QTest::newRow("more symbols than a message shows")
            << "VIMLO: xyz " + QString("eple sol ").repeated(CEmail::kMaxSymbols) << "Norsk" << firstSymbols;
    }

    void decoding()
    {
        QFETCH(QString, body);
        QFETCH(QString, readerLanguage);
        QFETCH(QStringList, symbols);
        // No "cat" symbol on this machine; "Apple" has a capital and is never found.
        Machine machine({kNorsk, kEnglish}, {"apple", "house", "sun", "Cat"});
        CUser reader;
        reader.SetLanguage(readerLanguage.toStdString());
        QCOMPARE(machine.Decode(body.toStdString(), reader), symbols);
    }

    void aMessageTravelsBetweenTwoMachines()
    {
        // A writes in her canvas; the line is in B's language as A's profile of B
        // says; B's machine has other ids and other symbol order.
        Machine sender({kNorsk, kEnglish}, {"apple", "house", "sun", "cat"});
        Machine receiver({kEnglish, kNorsk}, {"cat", "sun", "dog", "house", "apple"});
        CUser bAsSeenByA;
        bAsSeenByA.SetLanguage("Norsk");
        sender.session.SetRecipient(&bAsSeenByA);
        Slots canvas;
        canvas[0] = sender.Slot("cat");
        canvas[3] = sender.Slot("apple");
        canvas[7] = sender.Slot("house");
        canvas[11] = sender.Slot("sun");
        const std::string line = EncodeSymbolLine(canvas, sender.library, sender.session, sender.languages);
        QCOMPARE(line, std::string("VIMLO: katt eple hus sol "));

        CUser b;
        b.SetLanguage("Norsk");
        QCOMPARE(receiver.Decode(line + "\r\n", b), (QStringList{"cat", "apple", "house", "sun"}));
        // Decoding appends: a second decode doubles the list.
        receiver.session.SetCurrentUser(&b);
        CEmail email;
        email.SetBody(line);
        email.DecodeSymbols(receiver.session, receiver.languages, receiver.library);
        email.DecodeSymbols(receiver.session, receiver.languages, receiver.library);
        QCOMPARE(email.GetSymbolCount(), 8);
    }
};

QTEST_GUILESS_MAIN(SymbolLineTest)
#include "SymbolLineTest.moc"
