// A letter's photos and drawings on the message screen, and the whole letter
// read aloud: real-shaped replies shown with the program's own symbols and
// languages, each picture checked by its shown size and place, a hostile
// picture showing nothing while the rest of the letter shows, and the speech
// recorded word by word with the symbol lit up as its word is heard.

#include "model/EmojiTable.h"
#include "model/LetterWords.h"
#include "model/MimeText.h"
#include "model/Stores.h"
#include "model/SymbolNames.h"
#include "platform/FileIo.h"
#include "screens/inbox/MessageScreen.h"

#include "common/NoScreenHost.h"
#include "common/PictureFiles.h"
#include "common/RecordingSpeech.h"

#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace picturefiles;

namespace
{

const QByteArray kBoundary = "Apple-Mail-4F3A1C2B";
const QByteArray kMormorText =
    "S=C3=A5 fin kake! =E2=9D=A4=EF=B8=8F=F0=9F=90=B6=E2=98=80=EF=B8=8F Mormor el=\r\n"
    "sker deg og hunden ogs=C3=A5 =F0=9F=98=98\r\n\r\n"
    "Sendt fra min iPhone\r\n\r\n"
    "> Den 4. jan. 2027 kl. 18:02 skrev Anna <anna@example.org>:\r\n"
    ">=20\r\n"
    "> =EF=BB=BFVIMLO: kake sol=20\r\n";
const QString kMormorSaid =
    QString::fromUtf8("nb: S\u00e5 fin kake \u2764\ufe0f \U0001F436 \u2600\ufe0f Mormor "
                      "elsker deg og hunden ogs\u00e5 \U0001F618");

QByteArray Base64Lines(const QByteArray& bytes)
{
    const QByteArray base64 = bytes.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < base64.size(); at += 76)
        lines += base64.mid(at, 76) + "\r\n";
    return lines;
}

struct Attachment
{
    QByteArray type;
    QByteArray name;
    QByteArray bytes;
};

// A phone's reply: its text as quoted-printable UTF-8, then the pictures attached.
QByteArray PhoneReply(const QByteArray& text, const QList<Attachment>& pictures)
{
    QByteArray message = "From: Mormor <mormor@example.org>\r\nTo: anna@example.org\r\n"
                         "Subject: Re: Vimlo mail\r\nMime-Version: 1.0 (1.0)\r\n"
                         "Content-Type: multipart/mixed; boundary=\"" +
                         kBoundary + "\"\r\n\r\n--" + kBoundary +
                         "\r\nContent-Type: text/plain;\r\n\tcharset=utf-8\r\n"
                         "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
                         text;
    for (const Attachment& picture : pictures)
        message += "\r\n--" + kBoundary + "\r\nContent-Type: " + picture.type +
                   ";\r\n\tname=" + picture.name +
                   "\r\nContent-Disposition: attachment;\r\n\tfilename=" + picture.name +
                   "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(picture.bytes);
    return message + "\r\n--" + kBoundary + "--\r\n";
}

// An HTML-only letter whose picture sits inline, linked by cid:.
QByteArray HtmlWithInlinePicture(const QByteArray& png)
{
    return "From: Onkel Per <per@example.org>\r\nTo: anna@example.org\r\nSubject: Re: Vimlo mail\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"rel\"\r\n\r\n"
           "--rel\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
           "<html><body><p>Se katten min!</p><img src=\"cid:katt@per\"></body></html>\r\n"
           "--rel\r\nContent-Type: image/png\r\nContent-ID: <katt@per>\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           Base64Lines(png) + "--rel--\r\n";
}

// A phone photo of 30 MB: fine-grained noise at the best quality, and the
// camera's notes in comment segments, as some cameras write them.
QByteArray ThirtyMegabytePhoto()
{
    QImage noise(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(2027);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    QByteArray jpeg = Jpeg(noise, 0, 100);
    QByteArray notes;
    while (jpeg.size() + notes.size() < 30 * 1024 * 1024)
        notes += QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(0xFFFD, 'n');
    jpeg.insert(2, notes);
    return jpeg;
}

} // namespace

class LetterPhotosTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_strOldFolder;
    std::unique_ptr<CStores> m_stores;
    RecordingSpeech* m_speech = nullptr;

    // The program's own symbols and languages, as the program loads them.
    void LoadProgramData()
    {
        m_stores->languages.FindLanguages(VIMLO_DATA "/Languages");
        m_stores->languages.LoadWords();
        const std::string folder = VIMLO_DATA "/Symbols";
        std::vector<std::unique_ptr<CSymbol>> symbols;
        for (const std::string& name : platform::ListFiles(folder, ".bmp").names)
        {
            auto symbol = std::make_unique<CSymbol>();
            symbol->SetPath(folder + "/" + name);
            symbol->SetName(SymbolNameOfFileName(name));
            symbol->SetCategory(CategoryOfFileName(name));
            symbols.push_back(std::move(symbol));
        }
        CEmojiTable emoji;
        emoji.Load(folder + "/" + std::string(CEmojiTable::kFileName));
        m_stores->symbols.SetEmojiTable(std::move(emoji));
        m_stores->symbols.AddAll(std::move(symbols));
    }

    CEmail* Receive(const QByteArray& message)
    {
        const std::string raw = message.toStdString();
        const auto [headers, body] = SplitHeaderAndBody(raw);
        auto email = std::make_unique<CEmail>();
        email->SetFrom("mormor@example.org");
        email->SetTo("anna@example.org");
        email->SetMimeHeaders(MimeHeaderLines(headers));
        email->SetBody(std::string(body));
        return m_stores->mailbox.Add(std::move(email));
    }

    QStringList Symbols(const CMessageScreen& screen) const
    {
        QStringList names;
        QListWidget* list = screen.findChild<QListWidget*>("symbols");
        for (int i = 0; i < list->count(); ++i)
            names << QString::fromStdString(
                m_stores->symbols.FindById(list->item(i)->data(Qt::UserRole).toUInt())->GetName());
        return names;
    }

    // The rows lit up, as a list of their numbers.
    static QList<int> LitRows(const CMessageScreen& screen)
    {
        QList<int> lit;
        QListWidget* list = screen.findChild<QListWidget*>("symbols");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->background().style() != Qt::NoBrush)
                lit << i;
        return lit;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_strOldFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path()); // the stores write their files here
        m_stores = std::make_unique<CStores>();
        m_stores->session.SetFolder(m_dir.path().toStdString() + "/");
        LoadProgramData();
        CUser* anna = m_stores->users.Add(std::make_unique<CUser>());
        anna->SetName("Anna");
        anna->SetEmail("anna@example.org");
        anna->SetLanguage("Norsk");
        anna->SetLocal(true, 0);
        m_stores->session.SetCurrentUser(anna);
        m_speech = InstallRecordingSpeech();
    }

    void cleanupTestCase()
    {
        platform::SetSpeechEngine(nullptr);
        m_stores.reset();
        QDir::setCurrent(m_strOldFolder);
    }

    void showsTheLetter_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<QList<QSize>>("photos"); // as shown, in order
        QTest::addColumn<QString>("said");

        const QStringList mormorSymbols = {"food_cake",  "misc_adore", "natur_dog", "natur_sun",
                                           "misc_adore", "natur_dog",  "misc_kiss"};
        // The photo area is 396 x 241 pixels beside the symbols.
        const QByteArray dog = Jpeg(TwoHalves(1600, 1200, QColor(160, 110, 60), QColor(90, 160, 70)), 6);
        QTest::newRow("phone reply with a photo taken on its side")
            << PhoneReply(kMormorText, {{"image/jpeg", "IMG_2041.jpeg", dog}}) << mormorSymbols
            << QList<QSize>{{180, 241}} << kMormorSaid;
        QTest::newRow("phone reply with two photos and an animated drawing")
            << PhoneReply(kMormorText, {{"image/jpeg", "IMG_2041.jpeg", Jpeg(TwoHalves(1200, 900))},
                                        {"image/png", "tegning.png", Png(TwoHalves(300, 300))},
                                        {"image/gif", "vink.gif", TwoFrameGif(120, 60)}})
            << mormorSymbols << QList<QSize>{{156, 117}, {117, 117}, {120, 60}} << kMormorSaid;
        QTest::newRow("HTML-only letter with an inline picture")
            << HtmlWithInlinePicture(Png(TwoHalves(800, 600))) << QStringList{"misc_look", "natur_cat"}
            << QList<QSize>{{321, 241}} << QString("nb: Se katten min");
        QTest::newRow("a 30 MB photo")
            << PhoneReply("Hunden!\r\n", {{"image/jpeg", "IMG_9999.jpeg", ThirtyMegabytePhoto()}})
            << QStringList{"natur_dog"} << QList<QSize>{{321, 241}} << QString("nb: Hunden");
        QTest::newRow("a picture that lies about its size, beside a good one")
            << PhoneReply("Hunden!\r\n", {{"image/png", "stor.png", LyingPng(100000, 100000)},
                                          {"image/png", "liten.png", Png(TwoHalves(100, 50))}})
            << QStringList{"natur_dog"} << QList<QSize>{{100, 50}} << QString("nb: Hunden");
        const QByteArray cut = Jpeg(TwoHalves(800, 600));
        QTest::newRow("a truncated JPEG")
            << PhoneReply("Hunden!\r\n", {{"image/jpeg", "cut.jpeg", cut.left(cut.size() / 2)}})
            << QStringList{"natur_dog"} << QList<QSize>{} << QString("nb: Hunden");
        QTest::newRow("a decompression bomb")
            << PhoneReply(kMormorText, {{"image/png", "bomb.png", BombPng()}}) << mormorSymbols
            << QList<QSize>{} << kMormorSaid;
    }

    void showsTheLetter()
    {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, symbols);
        QFETCH(QList<QSize>, photos);
        QFETCH(QString, said);
        m_stores->session.SetCurrentEmail(Receive(message));
        NoScreenHost host;
        CMessageScreen screen(*m_stores, host, nullptr);
        m_speech->Clear();
        screen.OnActivate(true);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QCOMPARE(Symbols(screen).join(" "), symbols.join(" "));
        QCOMPARE(m_speech->said, QStringList{said});
        // The words read aloud make the symbols shown, one for one.
        QList<uint> fromWords;
        for (const CLetterWord& word : LetterWords(*m_stores->session.GetCurrentEmail(), "Norsk",
                                                   m_stores->languages, m_stores->symbols))
            if (word.symbolId != 0)
                fromWords << word.symbolId;
        QList<uint> listed;
        for (int i = 0; i < screen.findChild<QListWidget*>("symbols")->count(); ++i)
            listed << screen.findChild<QListWidget*>("symbols")->item(i)->data(Qt::UserRole).toUInt();
        QCOMPARE(fromWords, listed);

        // The photos large in their own place beside the symbols, each inside
        // its share of it; without a photo the symbols take the whole width.
        const QRect area = CMessageScreen::LetterPhotoArea(false);
        const QRect list = screen.findChild<QListWidget*>("symbols")->geometry();
        QList<QSize> shown;
        QRect previous;
        for (const QLabel* photo : screen.findChildren<QLabel*>("letterPhoto"))
        {
            shown << photo->size();
            QVERIFY(photo->isVisible());
            QVERIFY2(area.contains(photo->geometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                      .arg(photo->x())
                                                                      .arg(photo->y())
                                                                      .arg(photo->width())
                                                                      .arg(photo->height())));
            QVERIFY(!photo->geometry().intersects(list));
            QVERIFY(!photo->geometry().intersects(previous));
            previous = photo->geometry();
        }
        QCOMPARE(shown, photos);
        if (photos.isEmpty())
            QCOMPARE(list.right(), area.right());
        else
            QVERIFY(list.right() < area.left());
        // The top right corner stays free, and the loudspeaker is not under a photo.
        const QToolButton* hearAgain = screen.findChild<QToolButton*>("hearAgain");
        QVERIFY(hearAgain != nullptr);
        QVERIFY(hearAgain->geometry().right() < screen.GetRecipientRect().left());
        QVERIFY(hearAgain->geometry().bottom() < list.top());
    }

    // The photo is shown the right way up: taken on its side, its left half
    // (brown) is at the top.
    void photoIsTheRightWayUp()
    {
        const QByteArray dog = Jpeg(TwoHalves(1600, 1200, QColor(160, 110, 60), QColor(90, 160, 70)), 6);
        m_stores->session.SetCurrentEmail(
            Receive(PhoneReply(kMormorText, {{"image/jpeg", "dog.jpeg", dog}})));
        NoScreenHost host;
        CMessageScreen screen(*m_stores, host, nullptr);
        screen.OnActivate(true);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QLabel* photo = screen.findChild<QLabel*>("letterPhoto");
        QVERIFY(photo != nullptr);
        const QImage shot = screen.grab().toImage();
        const QColor top = shot.pixelColor(photo->geometry().center().x(), photo->geometry().top() + 10);
        const QColor bottom =
            shot.pixelColor(photo->geometry().center().x(), photo->geometry().bottom() - 10);
        QVERIFY2(top.red() > top.green() && bottom.green() > bottom.red(),
                 qPrintable(top.name() + " over " + bottom.name()));
    }

    // Mormor's words heard one by one: each that made a symbol lights that
    // symbol up, the words without a picture light none, and the end of the
    // letter leaves none lit. The loudspeaker button reads it all again.
    void symbolsLightUpAsTheirWordsAreHeard()
    {
        m_stores->session.SetCurrentEmail(Receive(PhoneReply(kMormorText, {})));
        NoScreenHost host;
        CMessageScreen screen(*m_stores, host, nullptr);
        m_speech->Clear();
        screen.OnActivate(true);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCOMPARE(m_speech->said, QStringList{kMormorSaid});

        // Så fin kake ❤️ 🐶 ☀️ Mormor elsker deg og hunden også 😘
        const QList<int> rowOfWord = {-1, -1, 0, 1, 2, 3, -1, 4, -1, -1, 5, -1, 6};
        for (qsizetype word = 0; word < rowOfWord.size(); ++word)
        {
            m_speech->Hear(int(word));
            QCOMPARE(LitRows(screen), rowOfWord[word] < 0 ? QList<int>{} : QList<int>{rowOfWord[word]});
        }
        m_speech->Hear(-1);
        QCOMPARE(LitRows(screen), QList<int>{});

        m_speech->Hear(4);
        m_speech->Clear();
        QToolButton* hearAgain = screen.findChild<QToolButton*>("hearAgain");
        QVERIFY(hearAgain != nullptr && hearAgain->isEnabled());
        QTest::mouseClick(hearAgain, Qt::LeftButton);
        QCOMPARE(m_speech->said, QStringList{kMormorSaid});
        QCOMPARE(LitRows(screen), QList<int>{}); // read again from the start
        m_speech->Hear(7);
        QCOMPARE(LitRows(screen), QList<int>{4});

        // Leaving stops the reading and leaves nothing lit.
        m_speech->Clear();
        screen.OnNext(false);
        QVERIFY(m_speech->stops > 0);
        QCOMPARE(LitRows(screen), QList<int>{});
    }

    // A letter without words has nothing to hear again.
    void nothingToHearAgainInALetterWithoutWords()
    {
        m_stores->session.SetCurrentEmail(
            Receive(PhoneReply("", {{"image/png", "tegning.png", Png(TwoHalves(300, 300))}})));
        NoScreenHost host;
        CMessageScreen screen(*m_stores, host, nullptr);
        m_speech->Clear();
        screen.OnActivate(true);
        QCOMPARE(m_speech->said, QStringList{});
        QVERIFY(!screen.findChild<QToolButton*>("hearAgain")->isEnabled());
        QCOMPARE(screen.findChildren<QLabel*>("letterPhoto").size(), 1);
    }
};

QTEST_MAIN(LetterPhotosTest)
#include "LetterPhotosTest.moc"
