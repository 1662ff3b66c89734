// Loading the symbol pictures: the category and name rules, what is left out,
// the image lists and icons, the rules the shipped symbol set keeps in every
// shipped language, its core words and where each of its pictures comes from.

#include "model/Email.h"
#include "model/EncodeSymbolLine.h"
#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/User.h"
#include "platform/gui/BitmapFile.h"
#include "screens/compose/CoreWords.h"
#include "screens/compose/SymbolLoader.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// A picture on black: a filled square of `colour` in the middle.
QImage Picture(QColor colour, QSize size = {100, 100})
{
    // This format has no alpha channel, so any transparency found after loading was made by the
    // loader from the black.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    // For 100 x 100 the square covers pixels 25 to 74 both ways, so (5, 5) is black and (50, 50)
    // is coloured. The temporary painter is destroyed at the end of this statement, which finishes
    // the painting before the image is returned.
    QPainter(&image).fillRect(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2), colour);
    return image;
}

// The lines of a shipped table beside the symbols, without its comments.
QList<QByteArray> TableLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            lines << line;
    return lines;
}

// The shipped symbols, loaded as the program loads them.
struct CShippedSet
{
    QTemporaryDir dir;
    CSession session;
    CSymbolLibrary library{session};
    CSymbolImages images;
    CLanguageList languages;

    bool Load()
    {
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        library.SetFileName(dir.filePath("symbols.vimlo").toStdString());
        languages.FindLanguages(VIMLO_DATA "/Languages");
        languages.LoadWords();
        return LoadSymbolPictures(VIMLO_DATA "/Symbols", library, images);
    }
};

// The licence file an emoji picture ships with.
constexpr const char* kEmojiLicenceFile = "FluentEmoji-MIT.txt";
constexpr const char* kEmojiSource = "Fluent Emoji Flat: ";
constexpr const char* kOwnWork = "the project's own work";

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed open returns from this helper alone and marks the test as failed; the caller still
    // runs on. On success the file is closed when the function ends, so the loader sees all the
    // bytes.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class SymbolLoadingTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

  private slots:
    // Qt Test runs this first and then calls the slot of the same name once for each row. The
    // expected name comes from dropping trailing characters while they are a dot or a small b, m
    // or p, not from cutting off a fixed ending.
    void categoryAndNameOfFileNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("name");
        QTest::newRow("food") << "Food_Apple.bmp" << 1 << "Food_Apple";
        // Category 1 beats 2 although its keyword stands later in the name: the order of the table
        // decides, not the position in the text.
        QTest::newRow("first keyword of the table wins") << "house-food.bmp" << 1 << "house-food";
        QTest::newRow("house before misc") << "house-misc.bmp" << 2 << "house-misc";
        QTest::newRow("hum anywhere") << "humour.bmp" << 0 << "humour";
        QTest::newRow("no keyword") << "sun.bmp" << -1 << "sun";
        // After .bmp the p and m of lamp are dropped as well, and the a stops it, which leaves la.
        QTest::newRow("trailing letters of the set go too") << "lamp.bmp" << -1 << "la";
        QTest::newRow("club") << "club.bmp" << -1 << "clu";
        // Capitals are not in the set, so the very last character stops the trimming and the name
        // keeps its ending.
        QTest::newRow("capital extension stays") << "SUN.BMP" << -1 << "SUN.BMP";
        QTest::newRow("each keyword") << "x_trav_natur.bmp" << 5 << "x_trav_natur";
        QTest::newRow("mood") << "MOOD_glad.bmp" << 4 << "MOOD_glad";
        QTest::newRow("only set letters") << "bmp.bmp" << -1 << "";
    }

    void categoryAndNameOfFileNames()
    {
        QFETCH(QString, file);
        QFETCH(int, category);
        QFETCH(QString, name);
        QCOMPARE(CategoryOfFileName(file.toStdString()), category);
        QCOMPARE(QString::fromStdString(SymbolNameOfFileName(file.toStdString())), name);
    }

    void loadingFillsLibraryAndListsInNameOrder()
    {
        QTemporaryDir dir;
        const QString symbols = dir.filePath("Symbols");
        QDir().mkpath(symbols);
        // Written out of order: the listing is by name.
        QVERIFY(Picture(Qt::green).save(symbols + "/food_pear.bmp"));
        QVERIFY(Picture(Qt::red).save(symbols + "/food_apple.bmp"));
        QVERIFY(Picture(Qt::blue, {50, 25}).save(symbols + "/food_wide.bmp")); // scaled to fit
        QVERIFY(Picture(Qt::yellow).save(symbols + "/sun.bmp"));               // no category
        QVERIFY(Picture(Qt::cyan).save(symbols + "/.hum_hidden.bmp"));
        QVERIFY(Picture(Qt::cyan).save(symbols + "/hum_boy.BMP")); // any case of the ending
        Write(symbols + "/hum_fake.bmp", "PK not a bitmap");
        Write(symbols + "/hum_broken.bmp", QByteArray("BM") + QByteArray(60, '\x01')); // cannot be decoded
        Write(symbols + "/notes.txt", "x");
        QVERIFY(QDir().mkpath(symbols + "/trav_folder.bmp"));

        CSession session;
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        session.Load();
        CSymbolLibrary library(session);
        library.SetFileName(dir.filePath("symbols.vimlo").toStdString());
        // A save of the library killed earlier left this behind.
        Write(dir.filePath("symbols.vimlo.tmp-Ab12Cd"), "half");
        CSymbolImages images;
        QVERIFY(LoadSymbolPictures(symbols.toStdString(), library, images));
        QVERIFY(!QFile::exists(dir.filePath("symbols.vimlo.tmp-Ab12Cd")));

        QStringList found;
        for (int i = 0; i < library.GetCount(); ++i)
        {
            const CSymbol* symbol = library.GetAt(i);
            found << QString("%1 %2/%3 %4")
                         .arg(QString::fromStdString(symbol->GetName()))
                         .arg(symbol->GetCategory())
                         .arg(symbol->GetImage())
                         .arg(symbol->GetId());
        }
        QCOMPARE(found, (QStringList{"food_apple 1/0 2", "food_pear 1/1 3", "food_wide 1/2 4",
                                     "hum_boy.BMP 0/0 5", "sun -1/-1 6"}));
        QCOMPARE(library.GetAt(0)->GetPath(), (symbols + "/food_apple.bmp").toStdString());
        QCOMPARE(images.pictures.GetCount(1), 3);
        QCOMPARE(images.pictures.GetCount(0), 1);
        QCOMPARE(images.pictures.GetCount(7), 0);
        QCOMPARE(images.icons.GetImageCount(), kCategoryCount);

        // Black is transparent; the picture keeps its colours.
        const QImage apple = images.pictures.GetImage({1, 0}).toImage();
        QCOMPARE(apple.size(), QSize(100, 100));
        QCOMPARE(qAlpha(apple.pixel(5, 5)), 0);
        QCOMPARE(apple.pixelColor(50, 50), QColor(Qt::red));
        // 50 x 25 is scaled to 100 x 50 and centred on transparent black.
        const QImage wide = images.pictures.GetImage({1, 2}).toImage();
        QCOMPARE(wide.size(), QSize(100, 100));
        QCOMPARE(qAlpha(wide.pixel(50, 10)), 0);
        QCOMPARE(wide.pixelColor(50, 50), QColor(Qt::blue));
        QCOMPARE(wide.pixelColor(30, 40), QColor(Qt::blue));
        // A category's icon is its first picture; an empty category's is blank.
        QCOMPARE(images.icons.GetImage(1).toImage().pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(qAlpha(images.icons.GetImage(7).toImage().pixel(50, 50)), 0);

        // One write of each file: the counter is past the five ids.
        QFile config(dir.filePath("configuration.vimlo"));
        QVERIFY(config.open(QIODevice::ReadOnly));
        QCOMPARE(config.readAll().left(4).toHex(), QByteArray("06000000"));
    }

    // Loading reads each file only to see that it would decode, and decodes
    // the first picture of each category, for its icon. The others are
    // decoded when they are asked for, and only the last ones asked for are
    // held: one asked for again soon is not decoded twice, one asked for
    // long ago is decoded again.
    void picturesAreDecodedWhenAskedFor()
    {
        QTemporaryDir dir;
        const QString symbols = dir.filePath("Symbols");
        QDir().mkpath(symbols);
        const int count = int(CSymbolPictureCache::kKept) + 8;
        for (int i = 0; i < count; ++i)
            QVERIFY(Picture(QColor::fromHsv(i * 3, 255, 255))
                        .save(symbols + QString("/hum_%1.bmp").arg(i, 3, 10, QChar('0'))));
        QVERIFY(Picture(Qt::red).save(symbols + "/food_apple.bmp"));
        QVERIFY(Picture(Qt::green).save(symbols + "/food_pear.bmp"));
        Write(symbols + "/hum_broken.bmp", QByteArray("BM") + QByteArray(60, '\x01'));

        QStringList decoded;
        SetSymbolFileDecoder(
            [&decoded](const std::string& path)
            {
                decoded << QFileInfo(QString::fromStdString(path)).fileName();
                QImage picture;
                std::int32_t height = 0, width = 0;
                platform::LoadBitmapFile(QString::fromStdString(path), picture, nullptr, height, width);
                return picture;
            });
        CSession session;
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        CSymbolLibrary library(session);
        library.SetFileName(dir.filePath("symbols.vimlo").toStdString());
        CSymbolImages images;
        QVERIFY(LoadSymbolPictures(symbols.toStdString(), library, images));
        // The broken file is found out without being decoded, and left out.
        QCOMPARE(library.GetCount(), count + 2);
        QCOMPARE(images.pictures.GetCount(0), count);
        QCOMPARE(decoded, (QStringList{"food_apple.bmp", "hum_000.bmp"}));
        QCOMPARE(images.icons.GetImage(1).toImage().pixelColor(50, 50), QColor(Qt::red));

        decoded.clear();
        for (int i = 0; i < count; ++i)
            QCOMPARE(images.pictures.GetPicture({0, i}).pixel(50, 50),
                     QColor::fromHsv(i * 3, 255, 255).rgb());
        QCOMPARE(decoded.size(), count);
        // The last ones are held; the first eight have made room for them.
        decoded.clear();
        QCOMPARE(images.pictures.GetPicture({0, 8}).pixel(50, 50), QColor::fromHsv(24, 255, 255).rgb());
        QCOMPARE(images.pictures.GetPicture({0, count - 1}).pixel(50, 50),
                 QColor::fromHsv((count - 1) * 3, 255, 255).rgb());
        QCOMPARE(decoded, QStringList());
        QCOMPARE(images.pictures.GetPicture({0, 0}).pixel(50, 50), QColor::fromHsv(0, 255, 255).rgb());
        QCOMPARE(decoded, QStringList{"hum_000.bmp"});

        // A file gone since the start keeps its place, blank.
        QVERIFY(QFile::remove(symbols + "/food_pear.bmp"));
        const QImage gone = images.pictures.GetPicture({1, 1});
        QCOMPARE(gone.size(), QSize(100, 100));
        QCOMPARE(qAlpha(gone.pixel(50, 50)), 0);
        // Outside the lists there is nothing.
        QVERIFY(images.pictures.GetPicture({1, 2}).isNull());
        QVERIFY(images.pictures.GetPicture({-1, 0}).isNull());
        SetSymbolFileDecoder(nullptr);
    }

    void emptyOrMissingFolderLoadsNothing()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("Symbols"));
        Write(dir.filePath("Symbols/readme.txt"), "no pictures");
        CSession session;
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        CSymbolLibrary library(session);
        library.SetFileName(dir.filePath("symbols.vimlo").toStdString());
        CSymbolImages images;
        QVERIFY(!LoadSymbolPictures(dir.filePath("Symbols").toStdString(), library, images));
        QVERIFY(!LoadSymbolPictures(dir.filePath("Missing").toStdString(), library, images));
        QCOMPARE(library.GetCount(), 0);
        // A load that finds no pictures must not write a library file.
        QVERIFY(!QFile::exists(dir.filePath("symbols.vimlo")));
    }

    // The family's own symbols of the data folder come first in their
    // category, in the image lists as in the library, while the category's
    // icon stays its first shipped picture; their words encode and decode
    // like any other.
    void ownSymbolsComeFirstInTheirCategory()
    {
        QTemporaryDir dir;
        const QString symbols = dir.filePath("Symbols");
        const QString own = dir.filePath("OwnSymbols");
        QDir().mkpath(symbols);
        QDir().mkpath(own);
        QVERIFY(Picture(Qt::red).save(symbols + "/natur_cat.bmp"));
        QVERIFY(Picture(Qt::green).save(symbols + "/natur_dog.bmp"));
        QVERIFY(Picture(Qt::blue).save(symbols + "/food_apple.bmp"));
        QVERIFY(Picture(Qt::yellow).save(own + "/natur_own2.bmp"));
        QVERIFY(Picture(Qt::magenta).save(own + "/misc_own1.bmp")); // a category with no shipped picture

        CSession session;
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        CSymbolLibrary library(session);
        library.SetFileName(dir.filePath("symbols.vimlo").toStdString());
        CSymbolImages images;
        QVERIFY(LoadSymbolPictures(symbols.toStdString(), library, images, own.toStdString()));
        QStringList found;
        for (int i = 0; i < library.GetCount(); ++i)
            found << QString("%1 %2/%3")
                         .arg(QString::fromStdString(library.GetAt(i)->GetName()))
                         .arg(library.GetAt(i)->GetCategory())
                         .arg(library.GetAt(i)->GetImage());
        QCOMPARE(found, (QStringList{"misc_own1 3/0", "natur_own2 5/0", "food_apple 1/0", "natur_cat 5/1",
                                     "natur_dog 5/2"}));
        QCOMPARE(library.FindByName("natur_own2")->GetPath(), (own + "/natur_own2.bmp").toStdString());
        QCOMPARE(images.pictures.GetImage({5, 0}).toImage().pixelColor(50, 50), QColor(Qt::yellow));
        QCOMPARE(images.pictures.GetImage({5, 1}).toImage().pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(images.icons.GetImage(5).toImage().pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(images.icons.GetImage(3).toImage().pixelColor(50, 50), QColor(Qt::magenta));

        // An own symbol's word after the shipped table, on both sides of a letter.
        CLanguageList languages;
        QDir().mkpath(dir.filePath("Languages"));
        Write(dir.filePath("Languages/norsk.language"), "Norsk\nnatur_cat katt\nnatur_dog hund\n");
        languages.FindLanguages(dir.filePath("Languages").toStdString());
        languages.LoadWords();
        languages.AddWord("Norsk", "natur_own2", "pusur");
        CUser friendOf;
        friendOf.SetLanguage("Norsk");
        session.SetRecipient(&friendOf);
        const std::vector<std::optional<CSymbolSlot>> placed{CSymbolSlot{5, 0}, std::nullopt,
                                                             CSymbolSlot{5, 1}};
        const std::string line = EncodeSymbolLine(placed, library, session, languages);
        QCOMPARE(line, std::string("VIMLO: pusur katt "));
        session.SetCurrentUser(&friendOf);
        CEmail email;
        email.SetBody(line + "\r\n");
        email.DecodeSymbols(session, languages, library);
        QCOMPARE(email.GetSymbolCount(), 2);
        QCOMPARE(email.GetSymbolAt(0), library.FindByName("natur_own2")->GetId());
        session.SetRecipient(nullptr);
        session.SetCurrentUser(nullptr);
    }

    // The pictures read on a worker thread and handed over on this one are the
    // same symbols and pictures as a load in one go.
    void readOnAWorkerThreadLoadsTheSame()
    {
        QTemporaryDir one, two;
        const auto libraryIn = [](const QTemporaryDir& dir, CSession& session)
        {
            session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
            auto library = std::make_unique<CSymbolLibrary>(session);
            library->SetFileName(dir.filePath("symbols.vimlo").toStdString());
            return library;
        };
        CSession sessionOne, sessionTwo;
        const auto inOneGo = libraryIn(one, sessionOne);
        const auto handedOver = libraryIn(two, sessionTwo);
        CSymbolImages imagesOne, imagesTwo;
        QVERIFY(LoadSymbolPictures(VIMLO_DATA "/Symbols", *inOneGo, imagesOne));
        auto read = std::async(std::launch::async, [] { return ReadSymbolPictures(VIMLO_DATA "/Symbols"); });
        QVERIFY(AddSymbolPictures(read.get(), *handedOver, imagesTwo));

        QCOMPARE(handedOver->GetCount(), inOneGo->GetCount());
        for (int i = 0; i < inOneGo->GetCount(); ++i)
        {
            const CSymbol* a = inOneGo->GetAt(i);
            const CSymbol* b = handedOver->GetAt(i);
            QCOMPARE(b->GetName(), a->GetName());
            QCOMPARE(b->GetCategory(), a->GetCategory());
            QCOMPARE(b->GetImage(), a->GetImage());
            QCOMPARE(b->GetId(), a->GetId());
        }
        for (int category = 0; category < kCategoryCount; ++category)
        {
            QCOMPARE(imagesTwo.pictures.GetCount(category), imagesOne.pictures.GetCount(category));
            for (int image = 0; image < imagesOne.pictures.GetCount(category); ++image)
                QCOMPARE(imagesTwo.pictures.GetPicture({category, image}),
                         imagesOne.pictures.GetPicture({category, image}));
            QCOMPARE(imagesTwo.icons.GetPicture(category), imagesOne.icons.GetPicture(category));
        }
        QFile libraryOne(one.filePath("symbols.vimlo")), libraryTwo(two.filePath("symbols.vimlo"));
        QVERIFY(libraryOne.open(QIODevice::ReadOnly) && libraryTwo.open(QIODevice::ReadOnly));
        QCOMPARE(libraryTwo.readAll().replace(two.path().toUtf8(), "DIR"),
                 libraryOne.readAll().replace(one.path().toUtf8(), "DIR"));
    }

    // The shipped symbols and languages keep the rules that let every symbol
    // travel as one word and come back as itself.
    void shippedSymbolSetKeepsItsRules()
    {
        QTemporaryDir dir;
        CSession session;
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        CSymbolLibrary library(session);
        library.SetFileName(dir.filePath("symbols.vimlo").toStdString());
        CSymbolImages images;
        QVERIFY(LoadSymbolPictures(VIMLO_DATA "/Symbols", library, images));
        CLanguageList languages;
        languages.FindLanguages(VIMLO_DATA "/Languages");
        languages.LoadWords();
        QVERIFY(languages.GetCount() >= 2);

        std::map<int, int> perCategory;
        for (int i = 0; i < library.GetCount(); ++i)
        {
            const CSymbol* symbol = library.GetAt(i);
            QVERIFY2(symbol->GetCategory() >= 0, symbol->GetName().c_str());
            ++perCategory[symbol->GetCategory()];
        }
        for (int category = 0; category < kCategoryCount; ++category)
            QVERIFY2(perCategory[category] >= 30, qPrintable(QString("category %1").arg(category)));

        // Every core word the list names is a symbol shown in a category.
        const std::vector<std::string> core = ReadCoreWordNames(VIMLO_DATA "/Symbols");
        QVERIFY(!core.empty());
        for (const std::string& name : core)
            QVERIFY2(CoreWordSymbols({name}, library).size() == 1, name.c_str());

        const QRegularExpression oneToken(QStringLiteral("^\\S+$"));
        for (int language = 0; language < languages.GetCount(); ++language)
        {
            const QString languageName = QString::fromStdString(languages.GetAt(language).m_strName);
            std::set<std::string> words;
            CUser reader;
            reader.SetLanguage(languages.GetAt(language).m_strName);
            session.SetRecipient(&reader);
            session.SetCurrentUser(&reader);
            for (int i = 0; i < library.GetCount(); ++i)
            {
                const CSymbol* symbol = library.GetAt(i);
                const std::string word = languages.SymbolToWord(language, symbol->GetName());
                const QString where = languageName + ": " + QString::fromStdString(symbol->GetName());
                QVERIFY2(word != "error", qPrintable(where + " has no word"));
                QVERIFY2(oneToken.match(QString::fromLatin1(word.c_str())).hasMatch(), qPrintable(where));
                QVERIFY2(words.insert(word).second, qPrintable(where + " shares its word " + word.c_str()));

                // Placed alone on a canvas, sent, received and read: the same symbol.
                std::array<std::optional<CSymbolSlot>, 12> placed;
                placed[5] = CSymbolSlot{symbol->GetCategory(), symbol->GetImage()};
                CEmail email;
                email.SetBody(EncodeSymbolLine(placed, library, session, languages) + "\r\n");
                email.DecodeSymbols(session, languages, library);
                QVERIFY2(email.GetSymbolCount() == 1 && email.GetSymbolAt(0) == symbol->GetId(),
                         qPrintable(where + " does not come back as itself"));
            }
        }
    }

    // A thousand symbols and more, among them the 36 words of the "Universal
    // Core" vocabulary, which core.txt names once each, in the order their
    // row shows them: each a symbol the compose screen shows, with its word.
    void shippedSetHoldsTheCoreWords()
    {
        CShippedSet shipped;
        QVERIFY(shipped.Load());
        QVERIFY2(shipped.library.GetCount() >= 1000, qPrintable(QString::number(shipped.library.GetCount())));

        const int english = shipped.languages.FindLanguage("English");
        QVERIFY(english >= 0);
        std::set<std::string> names;
        std::set<std::string> words;
        for (const QByteArray& line : TableLines(VIMLO_DATA "/Symbols/core.txt"))
        {
            const std::string name = line.trimmed().toStdString();
            QVERIFY2(names.insert(name).second, ("named twice: " + name).c_str());
            const CSymbol* symbol = shipped.library.FindByName(name);
            QVERIFY2(symbol != nullptr, ("not a shipped symbol: " + name).c_str());
            QVERIFY2(symbol->GetCategory() >= 0 && symbol->GetImage() >= 0, ("not shown: " + name).c_str());
            words.insert(shipped.languages.SymbolToWord(english, name));
        }
        const std::set<std::string> core{
            "all",  "can",  "different", "do",   "finished", "get",   "go",   "good", "he",
            "help", "here", "i",         "in",   "it",       "like",  "look", "make", "more",
            "not",  "on",   "open",      "put",  "same",     "she",   "some", "stop", "that",
            "turn", "up",   "want",      "what", "when",     "where", "who",  "why",  "you"};
        QCOMPARE(words, core);
    }

    // Every shipped picture has one line in SymbolSources.txt: where it comes
    // from and its licence, whose file ships beside it. A picture from the
    // emoji set lists its emoji in emoji.txt; one the project drew lists none.
    void everyShippedPictureHasItsSourceAndLicence()
    {
        std::map<std::string, int> emojiOf;
        for (const QByteArray& line : TableLines(VIMLO_DATA "/Symbols/emoji.txt"))
        {
            const QList<QByteArray> fields = line.simplified().split(' ');
            emojiOf[fields.front().toStdString()] = static_cast<int>(fields.size()) - 1;
        }

        std::set<std::string> listed;
        const QRegularExpression licenceFile(QStringLiteral("[A-Za-z0-9-]+\\.txt"));
        for (const QByteArray& line : TableLines(VIMLO_DATA "/LICENSES/SymbolSources.txt"))
        {
            const QList<QByteArray> fields = line.split('\t');
            QCOMPARE(fields.size(), 3);
            const std::string name = fields[0].toStdString();
            const QString licence = QString::fromUtf8(fields[1]);
            const QString source = QString::fromUtf8(fields[2]);
            QVERIFY2(listed.insert(name).second, ("listed twice: " + name).c_str());
            QVERIFY2(emojiOf.count(name) == 1, ("not in emoji.txt: " + name).c_str());
            if (source.startsWith(kEmojiSource))
            {
                QVERIFY2(licence.contains(kEmojiLicenceFile), qPrintable(licence));
                QVERIFY2(emojiOf[name] > 0, ("an emoji picture that lists no emoji: " + name).c_str());
            }
            else
            {
                QVERIFY2(licence.startsWith(kOwnWork), qPrintable(licence));
                QVERIFY2(emojiOf[name] == 0, ("a drawing that lists an emoji: " + name).c_str());
            }
            auto files = licenceFile.globalMatch(licence);
            while (files.hasNext())
            {
                const QString file = files.next().captured();
                QVERIFY2(QFile::exists(VIMLO_DATA "/LICENSES/" + file), qPrintable(file + " is not shipped"));
            }
        }

        std::set<std::string> pictures;
        for (const QString& bmp : QDir(VIMLO_DATA "/Symbols").entryList({"*.bmp"}, QDir::Files))
            pictures.insert(SymbolNameOfFileName(bmp.toStdString()));
        QCOMPARE(listed, pictures);
    }
};

QTEST_MAIN(SymbolLoadingTest)
#include "SymbolLoadingTest.moc"
