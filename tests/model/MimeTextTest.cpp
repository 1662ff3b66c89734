// Received mail as people's own mail programs write it: MIME parts, transfer
// encodings and charsets undone, replies' quotes skipped, an adult's words
// read as pictures, and mail without MIME read as it always was.

#include "model/MimeText.h"
#include "model/Charsets.h"
#include "model/Email.h"
#include "model/HtmlText.h"
#include "model/LanguageList.h"
#include "model/Mailbox.h"
#include "model/MessageWords.h"
#include "model/ReplyText.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/TransferDecoding.h"
#include "model/User.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

QByteArray ReadFixture(const QString& name)
{
    QFile file(QStringLiteral(VIMLO_TEST_DATA "/mail/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A Norwegian reader with the shipped languages and a symbol for every word.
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
        languages.FindLanguages(VIMLO_LANGUAGES);
        languages.LoadWords();
        const int norsk = languages.FindLanguage("Norsk");
        if (norsk < 0)
            qFatal("no Norsk language in " VIMLO_LANGUAGES);
        std::vector<std::unique_ptr<CSymbol>> symbols;
        for (const CWordPair& pair : languages.GetAt(norsk).m_arrWords)
        {
            auto symbol = std::make_unique<CSymbol>();
            symbol->SetName(pair.m_strSymbol);
            symbol->SetImage(static_cast<int>(symbols.size()));
            symbols.push_back(std::move(symbol));
        }
        CEmojiTable emoji;
        if (!emoji.Load(VIMLO_LANGUAGES "/../Symbols/emoji.txt"))
            qFatal("no emoji table beside " VIMLO_LANGUAGES);
        library.SetEmojiTable(std::move(emoji));
        library.AddAll(std::move(symbols));
        user.SetLanguage("Norsk");
        session.SetCurrentUser(&user);
    }

    QStringList Names(const CEmail& email) const
    {
        QStringList names;
        for (int i = 0; i < email.GetSymbolCount(); ++i)
            names << QString::fromStdString(library.FindById(email.GetSymbolAt(i))->GetName());
        return names;
    }

    // The message as the POP3 client hands it over: header block and body.
    QStringList Read(const QByteArray& message)
    {
        const qsizetype separator = message.indexOf("\r\n\r\n");
        const std::string headers = message.left(separator).toStdString();
        CEmail email;
        email.SetBody(message.mid(separator + 4).toStdString());
        email.SetMimeHeaders(MimeHeaderLines(headers));
        email.DecodeSymbols(session, languages, library);
        return Names(email);
    }
};

QByteArrayList Words(std::string_view mimeHeaders, std::string_view body)
{
    QByteArrayList words;
    ForEachMessageWord(mimeHeaders, body,
                       [&](std::string_view word)
                       {
                           words << QByteArray(word.data(), static_cast<qsizetype>(word.size()));
                           return true;
                       });
    return words;
}

} // namespace

class MimeTextTest : public QObject
{
    Q_OBJECT

  private slots:
    void realMessages_data();
    void realMessages();
    void largeAttachment();
    void headerLines_data();
    void headerLines();
    void quotedPrintable_data();
    void quotedPrintable();
    void base64_data();
    void base64();
    void charsets_data();
    void charsets();
    void ownText_data();
    void ownText();
    void messageWords_data();
    void messageWords();
    void html_data();
    void html();
    void mailProgramsMistakes_data();
    void mailProgramsMistakes();
    void mailboxKeepsMimeLinesBeside();
};

void MimeTextTest::realMessages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("symbols");

    QTest::newRow("Gmail, plain UTF-8 quoted-printable, words of an adult in their forms")
        << "gmail-plain-qp.eml" << QStringList{"misc_hello", "hum_grandma", "mood_beaming", "natur_dog",
                                               "hum_i",      "natur_sun",   "natur_dog",    "natur_sun"};
    QTest::newRow("Gmail, multipart/alternative with base64 text")
        << "gmail-alternative-base64.eml" << QStringList{"natur_sun", "natur_dog"};
    QTest::newRow("Apple Mail reply: the quoted line is not read")
        << "apple-reply-quote.eml" << QStringList{"natur_sun", "natur_dog", "misc_hug"};
    QTest::newRow("Outlook, HTML only in ISO-8859-1: style and quote left out")
        << "outlook-html-only.eml"
        << QStringList{"misc_hello", "hum_i", "mood_beaming", "natur_dog", "natur_sun", "hum_teacher"};
    QTest::newRow("Outlook reply: the original under the line is not read")
        << "outlook-reply.eml" << QStringList{"hum_you", "mood_clever", "natur_sun"};
    QTest::newRow("Gmail reply: 'skrev:' broken over two lines")
        << "gmail-reply-wrapped.eml" << QStringList{"natur_dog"};
    QTest::newRow("Thunderbird with a boundary the body never uses")
        << "thunderbird-broken-boundary.eml" << QStringList{"natur_sun", "natur_dog"};
    QTest::newRow("missing closing boundary, ISO-8859-1")
        << "missing-closing-boundary.eml" << QStringList{"hum_teacher", "natur_sun"};
    QTest::newRow("ISO-8859-15 8bit")
        << "latin9-8bit.eml" << QStringList{"hum_teacher", "misc_five", "misc_bad", "natur_sun"};
    QTest::newRow("unknown charset read as Windows-1252")
        << "unknown-charset.eml" << QStringList{"misc_bad", "natur_sun"};
    QTest::newRow("UTF-8 letters without a Windows-1252 byte drop out, emoji are pictures")
        << "utf8-emoji.eml" << QStringList{"natur_sun", "natur_sun", "natur_dog", "natur_dog"};
    QTest::newRow("an older Vimlo's mail without MIME")
        << "vimlo-without-mime.eml" << QStringList{"misc_bad", "natur_cat", "natur_sun"};
    QTest::newRow("without MIME the first line is read, quoted or not")
        << "plain-quoted-without-mime.eml" << QStringList{"natur_cat", "house_abode"};
}

void MimeTextTest::realMessages()
{
    QFETCH(QString, file);
    QFETCH(QStringList, symbols);
    Reader reader;
    QCOMPARE(reader.Read(ReadFixture(file)), symbols);
}

void MimeTextTest::largeAttachment()
{
    // 2 MB of picture after the text, in base64 lines as mail programs write them.
    QByteArray picture(2 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>((i * 7919) >> 3);
    QByteArray lines;
    const QByteArray encoded = picture.toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    QByteArray message = ReadFixture("attachment-2mb.eml");
    message.replace("@ATTACHMENT@\r\n", lines);
    QVERIFY(message.size() > 2 * 1024 * 1024);
    Reader reader;
    // The Norwegian word for "our" is also the word for spring; "hunden" is the dog.
    QCOMPARE(reader.Read(message), (QStringList{"house_picture", "natur_dog", "natur_spring", "natur_dog"}));
}

void MimeTextTest::headerLines_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("lines");
    QTest::newRow("none") << QByteArray("From: a@b\r\nSubject: Content-Type: x") << QByteArray();
    QTest::newRow("folded, any case")
        << QByteArray("From: a@b\r\ncontent-type: text/plain;\r\n\tcharset=utf-8\r\nMIME-VERSION: 1.0")
        << QByteArray("Content-Type: text/plain; charset=utf-8\r\nMIME-Version: 1.0\r\n");
    QTest::newRow("transfer encoding, LF line ends")
        << QByteArray("Content-Transfer-Encoding: base64\nX: y\n")
        << QByteArray("Content-Transfer-Encoding: base64\r\n");
}

void MimeTextTest::headerLines()
{
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, lines);
    QCOMPARE(QByteArray::fromStdString(MimeHeaderLines(block.toStdString())), lines);
}

void MimeTextTest::quotedPrintable_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("escapes, both cases") << QByteArray("S=C3=A5 =e5") << QByteArray("S\xc3\xa5 \xe5");
    QTest::newRow("soft line break CR LF") << QByteArray("so=\r\nl") << QByteArray("sol");
    QTest::newRow("soft line break LF, blanks after =") << QByteArray("so= \t\nl") << QByteArray("sol");
    QTest::newRow("not an escape") << QByteArray("a=G1 b=") << QByteArray("a=G1 b");
    QTest::newRow("cut escape at the end") << QByteArray("a=4") << QByteArray("a=4");
}

void MimeTextTest::quotedPrintable()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, decoded);
    QCOMPARE(QByteArray::fromStdString(DecodeQuotedPrintable(encoded.toStdString())), decoded);
}

void MimeTextTest::base64_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("lines") << QByteArray("VklN\r\nTE86IHNvbCA=\r\n") << QByteArray("VIMLO: sol ");
    QTest::newRow("one byte left") << QByteArray("YQ==") << QByteArray("a");
    QTest::newRow("two bytes left") << QByteArray("YWI=") << QByteArray("ab");
    QTest::newRow("junk skipped") << QByteArray("Y*W\tJ j") << QByteArray("abc");
}

void MimeTextTest::base64()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, decoded);
    QCOMPARE(QByteArray::fromStdString(DecodeBase64(encoded.toStdString())), decoded);
}

void MimeTextTest::charsets_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("cp1252");
    QTest::newRow("UTF-8 letters and euro")
        << QByteArray("d\xc3\xa5rlig \xe2\x82\xac") << QByteArray("UTF-8") << QByteArray("d\xe5rlig \x80");
    QTest::newRow("UTF-8 without a byte, and broken") << QByteArray("a\xe2\x98\x80"
                                                                    "b\xc3"
                                                                    "c\xf0\x9f\x90\xb6")
                                                      << QByteArray("utf8") << QByteArray("abc");
    QTest::newRow("ISO-8859-1 keeps letters, drops controls")
        << QByteArray("\xe6\xf8\xe5\x80\x9f") << QByteArray("iso-8859-1") << QByteArray("\xe6\xf8\xe5");
    QTest::newRow("ISO-8859-15 euro and ligature")
        << QByteArray("\xa4\xbd\xe5") << QByteArray("ISO-8859-15") << QByteArray("\x80\x9c\xe5");
    QTest::newRow("Windows-1252 as it is")
        << QByteArray("\x80\x85\xe5") << QByteArray("windows-1252") << QByteArray("\x80\x85\xe5");
    QTest::newRow("US-ASCII") << QByteArray("sol") << QByteArray("us-ascii") << QByteArray("sol");
    QTest::newRow("unknown as Windows-1252")
        << QByteArray("\xe5\x80") << QByteArray("x-unknown") << QByteArray("\xe5\x80");
}

void MimeTextTest::charsets()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, cp1252);
    QCOMPARE(QByteArray::fromStdString(ToWindows1252(text.toStdString(), charset.toStdString())), cp1252);
}

void MimeTextTest::ownText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("own");
    QTest::newRow("quotes dropped") << QByteArray("a\r\n> b\r\n  >c\r\nd") << QByteArray("a\r\nd\r\n");
    QTest::newRow("English attribution")
        << QByteArray("sol\nOn Mon, Anna <a@b> wrote:\nkatt") << QByteArray("sol\r\n");
    QTest::newRow("Norwegian attribution broken in two")
        << QByteArray("sol\r\nDen man. skrev Anna <\r\na@b>:\r\nkatt") << QByteArray("sol\r\n");
    QTest::newRow("Norwegian attribution, address on its own line")
        << QByteArray("sol\r\nDen 14. des. skrev Anna Vimlo <\r\nanna@example.org>:\r\nkatt")
        << QByteArray("sol\r\n");
    QTest::newRow("Norwegian attribution with address, one line")
        << QByteArray("sol\r\n14. des. skrev Anna <anna@example.org>:\r\nkatt") << QByteArray("sol\r\n");
    QTest::newRow("Norwegian attribution on one line")
        << QByteArray("sol\r\nAnna skrev:\r\nkatt") << QByteArray("sol\r\n");
    QTest::newRow("a line of its own that starts with On stays")
        << QByteArray("On Sunday\r\nOn Mon, Anna wrote:\r\nkatt") << QByteArray("On Sunday\r\n");
    QTest::newRow("Outlook original")
        << QByteArray("sol\r\n-----Original Message-----\r\nkatt") << QByteArray("sol\r\n");
    QTest::newRow("signature after its delimiter")
        << QByteArray("sol\r\n-- \r\nOla Nordmann\r\nhund") << QByteArray("sol\r\n");
    QTest::newRow("two dashes without the space are words")
        << QByteArray("sol\r\n--\r\nhund") << QByteArray("sol\r\n--\r\nhund\r\n");
    QTest::newRow("phone footers left out")
        << QByteArray("sol\r\nSendt fra min iPhone\r\nSent from my Galaxy\r\nhund")
        << QByteArray("sol\r\nhund\r\n");
}

void MimeTextTest::ownText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, own);
    QCOMPARE(QByteArray::fromStdString(OwnText(text.toStdString())), own);
}

void MimeTextTest::messageWords_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArrayList>("words");
    const QByteArray plain = "Content-Type: text/plain; charset=utf-8\r\n";
    QTest::newRow("line without MIME, exactly as always")
        << QByteArray() << QByteArray("> x\r\nVIMLO: sol  hund \r\n") << QByteArrayList{"sol", "", "hund"};
    QTest::newRow("words without MIME: punctuation off")
        << QByteArray() << QByteArray("\"Sol,\" (hund)... \xe5! -- 5%")
        << QByteArrayList{"Sol", "hund", "\xe5", "5"};
    QTest::newRow("line with MIME, quotes skipped")
        << plain << QByteArray("> VIMLO: katt\r\nVIMLO: sol \r\n") << QByteArrayList{"sol"};
    QTest::newRow("words with MIME, letters kept inside")
        << plain << QByteArray("l\xc3\xa6rer-sol og\xc2\xa0hund")
        << QByteArrayList{"l\xe6rer-sol", "og", "hund"};
}

void MimeTextTest::messageWords()
{
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, body);
    QFETCH(QByteArrayList, words);
    QCOMPARE(Words(headers.toStdString(), body.toStdString()), words);
}

void MimeTextTest::html_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("tags, entities and blocks")
        << QByteArray("<p>S&aring;<br>fin&nbsp;<b>sol</b></p>&#229;&#xE6;&bogus;")
        << QByteArray("\nS\xe5\nfin sol\n\xe5\xe6&bogus;");
    QTest::newRow("head, script, comment and nested quote left out")
        << QByteArray("<head><title>katt</title></head><script>hus</script><!-- x -->a"
                      "<blockquote>b<blockquote>c</blockquote>d</blockquote>e")
        << QByteArray("\n\na\ne");
    QTest::newRow("unfinished tag") << QByteArray("sol <b") << QByteArray("sol ");
    QTest::newRow("hidden preview text left out, hidden void tags hide nothing")
        << QByteArray("<div style=\"color:red; DISPLAY: none\">katt<div>hus</div></div>sol"
                      "<img style=\"display:none\" src=x>hund<span style='display:none'/>eple")
        << QByteArray("\nsolhundeple");
}

void MimeTextTest::html()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(HtmlToText(html.toStdString())), text);
}

void MimeTextTest::mailProgramsMistakes_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("text");
    const QByteArray part = "--b c\r\nContent-Type: text/plain\r\n\r\nsol\r\n--b c--\r\n";
    QTest::newRow("RFC 2231 boundary, percent-encoded")
        << QByteArray("Content-Type: multipart/mixed; boundary*=us-ascii'en'b%20c\r\n") << part
        << QByteArray("sol");
    QTest::newRow("RFC 2231 boundary in two sections, the second encoded")
        << QByteArray("Content-Type: multipart/mixed; boundary*1*=%20c; boundary*0=\"b\"\r\n") << part
        << QByteArray("sol");
    QTest::newRow("a plain boundary beside sections wins")
        << QByteArray("Content-Type: multipart/mixed; boundary*0=x; boundary=\"b c\"\r\n") << part
        << QByteArray("sol");
    QTest::newRow("RFC 2231 charset") << QByteArray("Content-Type: text/plain; charset*=''utf-8\r\n")
                                      << QByteArray("s\xc3\xa5") << QByteArray("s\xe5");
    QTest::newRow("labelled base64, written as words")
        << QByteArray("Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n")
        << QByteArray("Hei sol og hund\r\n") << QByteArray("Hei sol og hund\r\n");
    QTest::newRow("labelled base64, one word that decodes to no text")
        << QByteArray("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n")
        << QByteArray("sol\r\n") << QByteArray("sol\r\n");
    QTest::newRow("labelled base64, with a letter outside the alphabet")
        << QByteArray("Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n")
        << QByteArray("hund!") << QByteArray("hund!");
    QTest::newRow("real base64 still decoded")
        << QByteArray("Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n")
        << QByteArray("c29s\r\nIGh1\r\nbmQ=\r\n") << QByteArray("sol hund");
    QTest::newRow("part header block without the empty line")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\r\n")
        << QByteArray("--b\r\nContent-Type: text/plain;\r\n charset=utf-8\r\nS\xc3\xa5 sol\r\n--b--\r\n")
        << QByteArray("S\xe5 sol");
    QTest::newRow("part header block without the empty line, body starts with a colon word")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\r\n")
        << QByteArray("--b\nContent-Type: text/plain\nHei sol: hund\n--b--\n") << QByteArray("Hei sol: hund");
}

void MimeTextTest::mailProgramsMistakes()
{
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(MimeMessageText(headers.toStdString(), body.toStdString())), text);
}

void MimeTextTest::mailboxKeepsMimeLinesBeside()
{
    QTemporaryDir dir;
    const std::string withMime = dir.filePath("with.vimlo").toStdString();
    const std::string without = dir.filePath("without.vimlo").toStdString();
    const std::string headers = "MIME-Version: 1.0\r\nContent-Type: text/plain;\tcharset=utf-8\r\n";
    for (const bool mime : {true, false})
    {
        CSession session;
        session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
        CMailbox mailbox(session);
        mailbox.SetFileName(mime ? withMime : without);
        auto plain = std::make_unique<CEmail>();
        plain->SetBody("VIMLO: sol ");
        mailbox.AddWithReservedId(std::move(plain), 7);
        auto email = std::make_unique<CEmail>();
        email->SetBody("S=C3=A5 sol");
        if (mime)
            email->SetMimeHeaders(headers);
        mailbox.AddWithReservedId(std::move(email), 8);
        mailbox.Save();
    }
    // The store file itself is the same with or without MIME lines.
    QFile a(QString::fromStdString(withMime));
    QFile b(QString::fromStdString(without));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
    QVERIFY(QFile::exists(QString::fromStdString(withMime + CMailbox::kMimeSuffix)));
    QVERIFY(!QFile::exists(QString::fromStdString(without + CMailbox::kMimeSuffix)));

    CSession session;
    session.SetFileName(dir.filePath("configuration.vimlo").toStdString());
    CMailbox reloaded(session);
    reloaded.SetFileName(withMime);
    reloaded.Load();
    QCOMPARE(reloaded.GetCount(), 2);
    QCOMPARE(reloaded.FindById(7)->GetMimeHeaders(), std::string());
    // A tab inside a value becomes a space: the side file separates fields by tabs.
    QCOMPARE(reloaded.FindById(8)->GetMimeHeaders(),
             std::string("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"));

    // A damaged side file costs only the MIME lines it cannot give.
    QFile side(QString::fromStdString(withMime + CMailbox::kMimeSuffix));
    QVERIFY(side.open(QIODevice::WriteOnly));
    side.write("x\tContent-Type: a\n8\n9\tMIME-Version: 1.0\n\xff");
    side.close();
    CMailbox damaged(session);
    damaged.SetFileName(withMime);
    damaged.Load();
    QCOMPARE(damaged.GetCount(), 2);
    QCOMPARE(damaged.FindById(8)->GetMimeHeaders(), std::string());
}

QTEST_GUILESS_MAIN(MimeTextTest)
#include "MimeTextTest.moc"
