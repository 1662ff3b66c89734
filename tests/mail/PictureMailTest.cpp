// The picture mail as it really goes out: sent by the send worker through the
// real Postfix, fetched back from the real Dovecot, read by Python's MIME
// parser as a reader's mail program would, read by a Vimlo that knows only the
// "VIMLO: " line, and read back into the same symbols by this Vimlo. The
// servers must be up (tests/mailserver/mailserver.sh start).

#include "mail/PictureMail.h"
#include "mail/AnswerInvite.h"
#include "mail/Pop3Client.h"
#include "mail/SendJob.h"
#include "model/Email.h"
#include "model/LanguageList.h"
#include "model/MailPictures.h"
#include "model/MimeText.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/SymbolLine.h"
#include "model/User.h"
#include "platform/gui/MailPicture.h"
#include "platform/net/TcpSocket.h"

#include "common/MailServerInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace std::chrono_literals;

namespace
{

QString FromCp1252(const std::string& text)
{
    QStringDecoder decoder("windows-1252");
    return decoder(QByteArray::fromStdString(text));
}

// What Python's parser found in a message (check_sent_mail.py).
QJsonObject ParseWithPython(const QByteArray& message)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("sent.eml"));
    if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size())
        return {};
    file.close();
    QProcess python;
    python.start("python3", {VIMLO_CHECK_SENT_MAIL, file.fileName()});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
    {
        qWarning() << "python3:" << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The real Postfix as a server without 8BITMIME: a socket that hands the
// client whole lines only and renames the extension in them.
class WithoutEightBitMime : public platform::StreamSocket
{
  public:
    bool Connect(const std::string& host, unsigned port) override { return m_inner.Connect(host, port); }
    bool SendAll(std::string_view data) override { return m_inner.SendAll(data); }
    long Receive(char* buffer, std::size_t capacity) override
    {
        std::size_t lineEnd;
        while ((lineEnd = m_lines.rfind('\n')) == std::string::npos)
        {
            char piece[4096];
            const long got = m_inner.Receive(piece, sizeof piece);
            if (got <= 0)
                return got;
            m_lines.append(piece, static_cast<std::size_t>(got));
        }
        for (std::size_t at; (at = m_lines.find("8BITMIME")) != std::string::npos && at < lineEnd;)
            m_lines[at] = 'X';
        const std::size_t count = std::min(capacity, lineEnd + 1);
        m_lines.copy(buffer, count);
        m_lines.erase(0, count);
        return static_cast<long>(count);
    }
    void Close() override { m_inner.Close(); }
    void BeginOperation() override { m_inner.BeginOperation(); }

  private:
    platform::TcpSocket m_inner{10s};
    std::string m_lines;
};

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

class PictureMailTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init() { QVERIFY(RunMailServerScript({"reset"})); }
    void cleanupTestCase() { RunMailServerScript({"reset"}); }
    void sentAndFetched_data();
    void sentAndFetched();
    void plainLineAlone();
    void plainLineQuotedPrintable();
    void nothingAfterTheLineHasASpace();
    void transferEncodingsDeclared_data();
    void transferEncodingsDeclared();
    void quotedPrintable_data();
    void quotedPrintable();

  private:
    // Sends the job through the send worker and fetches the one message back.
    // `eightBitMime` false hides the server's 8BITMIME from the client.
    bool SendAndFetch(SendJob job, CInternetMessage& fetched, bool eightBitMime = true);
    std::string Address(const char* user) const { return std::string(user) + "@" + m_domain.toStdString(); }

    unsigned m_smtpPort = 0;
    unsigned m_pop3Port = 0;
    QString m_domain;
    QString m_maildirBase;
    QMap<QString, QString> m_passwords;
    QTemporaryDir m_dir;
    CSession m_session;
    CSymbolLibrary m_library{m_session};
    CLanguageList m_languages;
};

void PictureMailTest::initTestCase()
{
    QString missing;
    const std::optional<MailServerInfo> info = ReadyMailServers({"SMTP_PORT", "POP3_PORT"}, missing);
    QVERIFY2(info, qPrintable(missing));
    m_smtpPort = info->Port("SMTP_PORT");
    m_pop3Port = info->Port("POP3_PORT");
    m_domain = info->Value("DOMAIN");
    m_maildirBase = info->Value("MAILDIR_BASE");
    m_passwords = info->passwords;

    m_session.SetFileName(m_dir.filePath("configuration.vimlo").toStdString());
    m_session.Load();
    m_library.SetFileName(m_dir.filePath("symbols.vimlo").toStdString());
    m_languages.FindLanguages(VIMLO_DATA "/Languages");
    m_languages.LoadWords();
    QVERIFY(m_languages.GetCount() >= 2);
    // Every symbol any language names, so that a reader of any language finds it.
    std::vector<std::unique_ptr<CSymbol>> symbols;
    std::set<std::string> names;
    for (int l = 0; l < m_languages.GetCount(); ++l)
        for (const CWordPair& pair : m_languages.GetAt(l).m_arrWords)
            if (names.insert(pair.m_strSymbol).second)
            {
                auto symbol = std::make_unique<CSymbol>();
                symbol->SetName(pair.m_strSymbol);
                symbol->SetImage(static_cast<int>(symbols.size()));
                symbols.push_back(std::move(symbol));
            }
    m_library.AddAll(std::move(symbols));
}

bool PictureMailTest::SendAndFetch(SendJob job, CInternetMessage& fetched, bool eightBitMime)
{
    job.m_strServer = "127.0.0.1:" + std::to_string(m_smtpPort);
    job.m_strFrom = Address("anna");
    job.m_strTo = Address("bjorn");
    if (eightBitMime)
        job.m_socketFactory = platform::TcpSocketFactory(10s);
    else
        job.m_socketFactory = [] { return std::make_unique<WithoutEightBitMime>(); };
    auto channel = std::make_shared<CSendChannel>([](int) {});
    SendThreadProc(std::move(job), channel);
    const std::optional<SendResult> result = channel->TakeResult();
    if (!result || !result->delivered)
    {
        qWarning() << "not delivered:" << (result ? result->failure.text.c_str() : "no result");
        return false;
    }
    WaitForMaildirFiles(m_maildirBase + "/bjorn", 1);
    CPop3Client pop3("127.0.0.1", m_pop3Port, "bjorn", m_passwords.value("bjorn").toStdString());
    pop3.SetSocketFactory(platform::TcpSocketFactory(10s));
    return pop3.Connect() && pop3.RetrieveMessage(1, fetched) && pop3.Disconnect();
}

void PictureMailTest::sentAndFetched_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("eightBitMime");
    // One message in every shipped language, to a server that takes 8-bit
    // text and to one that does not, and one with a symbol twice.
    CLanguageList languages;
    languages.FindLanguages(VIMLO_DATA "/Languages");
    languages.LoadWords();
    for (int l = 0; l < languages.GetCount(); ++l)
    {
        const QString name = QString::fromStdString(languages.GetAt(l).m_strName);
        QTest::newRow(qPrintable(name)) << name << false << true;
        QTest::newRow(qPrintable(name + ", no 8BITMIME")) << name << false << false;
    }
    QTest::newRow("Norsk, a symbol twice") << QString("Norsk") << true << true;
}

void PictureMailTest::sentAndFetched()
{
    QFETCH(QString, language);
    QFETCH(bool, repeat);
    QFETCH(bool, eightBitMime);
    const int index = m_languages.FindLanguage(language.toStdString());
    QVERIFY(index >= 0);
    const CLanguage& words = m_languages.GetAt(index);

    // Twelve symbols spread over the whole language, as a full canvas.
    std::vector<std::string> symbols;
    std::vector<std::string> lineWords;
    SendJob job;
    job.m_strOutgoing = std::string(kSymbolLinePrefix);
    const std::size_t step = words.m_arrWords.size() / 12;
    for (std::size_t i = 0; i < 12; ++i)
    {
        const CWordPair& pair = words.m_arrWords[repeat && i % 3 == 2 ? (i - 1) * step : i * step];
        const std::string png = platform::SymbolPng(QStringLiteral(VIMLO_DATA "/Symbols/") +
                                                    QString::fromStdString(pair.m_strSymbol) + ".bmp");
        QVERIFY2(!png.empty(), pair.m_strSymbol.c_str());
        job.m_arrPictures.push_back({pair.m_strWord, png});
        job.m_strOutgoing += pair.m_strWord + " ";
        symbols.push_back(pair.m_strSymbol);
        lineWords.push_back(pair.m_strWord);
    }
    job.m_strSenderName = "Anna \xc5sen";
    job.m_strRecipientLanguage = words.m_strName;
    std::set<std::string> distinct(lineWords.begin(), lineWords.end());

    CInternetMessage fetched;
    QVERIFY(SendAndFetch(job, fetched, eightBitMime));
    const QByteArray raw = QByteArray::fromStdString(fetched.m_headerText + "\r\n\r\n" + fetched.m_body);
    qInfo("%s: %lld bytes as fetched, %zu pictures", qPrintable(language), static_cast<long long>(raw.size()),
          distinct.size());
    QVERIFY2(raw.size() < 200 * 1024, qPrintable(QString::number(raw.size())));

    // The text goes as it is where it can: 7bit when it is ASCII, 8bit to a
    // server that takes that, else quoted-printable.
    const bool ascii = IsAscii(job.m_strOutgoing);
    const QString textEncoding = ascii ? "7bit" : eightBitMime ? "8bit" : "quoted-printable";
    QVERIFY(fetched.m_headerText.find(kSymbolLinePrefix) == std::string::npos);
    QCOMPARE(IsAscii(raw.toStdString()), ascii || !eightBitMime);

    // A Vimlo that reads only the line: the words after the first "VIMLO: "
    // of the raw bytes, split at spaces, unknown ones dropped, in any language.
    // Quoted-printable words are not the line's words until decoded.
    if (textEncoding != "quoted-printable")
    {
        const std::vector<std::string> tokens = SymbolLineWords(raw.toStdString());
        QVERIFY(tokens.size() >= lineWords.size());
        QCOMPARE(std::vector<std::string>(tokens.begin(), tokens.begin() + 12), lineWords);
        for (int l = 0; l < m_languages.GetCount(); ++l)
            for (std::size_t t = 12; t < tokens.size(); ++t)
                QVERIFY2(m_languages.WordToSymbol(l, tokens[t]) == "error", tokens[t].c_str());
    }

    // This Vimlo reads the same symbols back, in the recipient's language.
    CUser reader;
    reader.SetLanguage(words.m_strName);
    m_session.SetCurrentUser(&reader);
    CEmail email;
    email.SetBody(fetched.m_body);
    email.SetMimeHeaders(MimeHeaderLines(fetched.m_headerText));
    QVERIFY(!email.GetMimeHeaders().empty());
    email.DecodeSymbols(m_session, m_languages, m_library);
    std::vector<std::string> read;
    for (int i = 0; i < email.GetSymbolCount(); ++i)
        read.push_back(m_library.FindById(email.GetSymbolAt(i))->GetName());
    m_session.SetCurrentUser(nullptr);
    QCOMPARE(read, symbols);

    // Each picture is named by its word, so a Vimlo that has no symbol for
    // a word (a family's own, made on the sender's machine) shows the
    // picture the letter brought in its place.
    const std::vector<CSymbolMailPicture> brought =
        SymbolMailPictures(email.GetMimeHeaders(), email.GetBody());
    QCOMPARE(brought.size(), distinct.size());
    for (std::size_t i = 0; i < lineWords.size(); ++i)
    {
        const CSymbolMailPicture* picture = FindSymbolMailPicture(brought, lineWords[i]);
        QVERIFY2(picture != nullptr, lineWords[i].c_str());
        QVERIFY(picture->png == job.m_arrPictures[i].png);
    }
    QVERIFY(MailPictures(email.GetMimeHeaders(), email.GetBody()).empty());

    // A reader's mail program.
    const QJsonObject parsed = ParseWithPython(raw);
    QVERIFY(!parsed.isEmpty());
    QCOMPARE(parsed["type"].toString(), QString("multipart/alternative"));
    QCOMPARE(parsed["mimeVersion"].toString(), QString("1.0"));
    QVERIFY(parsed["messageId"].toString().endsWith("@" + m_domain + ">"));
    QCOMPARE(parsed["defects"].toInt(), 0);
    QCOMPARE(parsed["plain"].toString(), FromCp1252(job.m_strOutgoing));
    QCOMPARE(parsed["charset"].toString(), QString("windows-1252"));
    QCOMPARE(parsed["transferEncoding"].toString(), textEncoding);
    QCOMPARE(parsed["outerTransferEncoding"].toString(), QString(textEncoding == "8bit" ? "8bit" : "7bit"));
    QCOMPARE(parsed["relatedTransferEncoding"].toString(), QString("7bit"));
    QVERIFY(parsed["html"].toBool());
    QCOMPARE(parsed["images"].toInt(), static_cast<int>(distinct.size()));
    QVERIFY(parsed["pngs"].toBool());
    QVERIFY(parsed["inline"].toBool());
    QCOMPARE(parsed["sources"].toArray().size(), 12);
    QVERIFY(parsed["sourcesInline"].toBool());
    QVERIFY(!parsed["script"].toBool());
    QStringList expectedWords;
    for (const std::string& word : lineWords)
        expectedWords << FromCp1252(word);
    QCOMPARE(parsed["pageWords"].toVariant().toStringList(), expectedWords);
    // The pictures' file names, as a reader's mail program saves them: each word once, in order.
    QStringList expectedNames;
    for (const QString& word : expectedWords)
        if (!expectedNames.contains(word + ".png"))
            expectedNames << word + ".png";
    QCOMPARE(parsed["imageNames"].toVariant().toStringList(), expectedNames);
    QVERIFY(parsed["pageText"].toString().contains(QString::fromUtf8("Anna \xc3\x85sen")));
    // The invitation to answer, in the recipient's language.
    QVERIFY(
        parsed["pageText"].toString().contains(QString::fromStdString(AnswerInviteLine(words.m_strName))));
}

void PictureMailTest::plainLineAlone()
{
    SendJob job;
    job.m_strOutgoing = "VIMLO: sol d\xe5rlig ";
    job.m_bPlainOnly = true;
    job.m_arrPictures.push_back({"sol", "not sent"});
    CInternetMessage fetched;
    QVERIFY(SendAndFetch(job, fetched));
    // The line is the whole body, as Vimlo always sent it (the client's end of
    // the data adds an empty line), now with its charset named.
    QCOMPARE(QByteArray::fromStdString(fetched.m_body),
             QByteArray::fromStdString(job.m_strOutgoing + "\r\n\r\n"));
    const QJsonObject parsed =
        ParseWithPython(QByteArray::fromStdString(fetched.m_headerText + "\r\n\r\n" + fetched.m_body));
    QCOMPARE(parsed["type"].toString(), QString("text/plain"));
    QCOMPARE(parsed["charset"].toString(), QString("windows-1252"));
    QCOMPARE(parsed["plain"].toString(), FromCp1252(job.m_strOutgoing + "\n\n"));
    QCOMPARE(parsed["images"].toInt(), 0);
}

void PictureMailTest::plainLineQuotedPrintable()
{
    // To a server without 8BITMIME the line goes quoted-printable, its last
    // space included, and reads back whole.
    SendJob job;
    job.m_strOutgoing = "VIMLO: sol d\xe5rlig bl\xe5"
                        "b\xe6r ";
    job.m_bPlainOnly = true;
    CInternetMessage fetched;
    QVERIFY(SendAndFetch(job, fetched, false));
    QCOMPARE(QByteArray::fromStdString(fetched.m_body),
             QByteArray("VIMLO: sol d=E5rlig bl=E5b=E6r=20\r\n\r\n"));
    const QJsonObject parsed =
        ParseWithPython(QByteArray::fromStdString(fetched.m_headerText + "\r\n\r\n" + fetched.m_body));
    QCOMPARE(parsed["defects"].toInt(), 0);
    QCOMPARE(parsed["transferEncoding"].toString(), QString("quoted-printable"));
    QCOMPARE(parsed["plain"].toString(), FromCp1252(job.m_strOutgoing + "\n\n"));
}

void PictureMailTest::transferEncodingsDeclared_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("eightBit");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("outer");
    QTest::addColumn<QByteArray>("textPart");

    QTest::newRow("ASCII to an 8-bit server") << QByteArray("VIMLO: sol ") << true << QByteArray("7bit")
                                              << QByteArray("7bit") << QByteArray("VIMLO: sol ");
    QTest::newRow("ASCII to a 7-bit server") << QByteArray("VIMLO: sol ") << false << QByteArray("7bit")
                                             << QByteArray("7bit") << QByteArray("VIMLO: sol ");
    QTest::newRow("8-bit to an 8-bit server") << QByteArray("VIMLO: \xe6"
                                                            "ble ")
                                              << true << QByteArray("8bit") << QByteArray("8bit")
                                              << QByteArray("VIMLO: \xe6"
                                                            "ble ");
    QTest::newRow("8-bit to a 7-bit server")
        << QByteArray("VIMLO: \xe6"
                      "ble ")
        << false << QByteArray("quoted-printable") << QByteArray("7bit") << QByteArray("VIMLO: =E6ble=20");
}

void PictureMailTest::transferEncodingsDeclared()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, eightBit);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, outer);
    QFETCH(QByteArray, textPart);
    const TextTransfer transfer = eightBit ? TextTransfer::EightBit : TextTransfer::SevenBit;

    const PictureMail plain = BuildPlainMail(line.toStdString(), "a@b", "1.abc", transfer);
    QVERIFY(plain.headers.find("Content-Transfer-Encoding: " + text.toStdString() + "\r\n") !=
            std::string::npos);
    QCOMPARE(QByteArray::fromStdString(plain.body), textPart);

    const PictureMail mail =
        BuildPictureMail(line.toStdString(), {{"sol", "png"}}, "Anna", "a@b", "1.abc", "", transfer);
    QVERIFY(mail.headers.find("Content-Transfer-Encoding: " + outer.toStdString() + "\r\n") !=
            std::string::npos);
    const std::string textHead = "Content-Transfer-Encoding: " + text.toStdString() + "\r\n\r\n";
    const std::size_t at = mail.body.find(textHead);
    QVERIFY(at != std::string::npos);
    QCOMPARE(QByteArray::fromStdString(
                 mail.body.substr(at + textHead.size(), static_cast<std::size_t>(textPart.size()))),
             textPart);
    QVERIFY(mail.body.find("boundary=\"=_vimlo_rel_1.abc\"\r\nContent-Transfer-Encoding:7bit\r\n") !=
            std::string::npos);
    // Nothing 8-bit goes to a server that takes 7 bits only.
    if (!eightBit)
        QVERIFY(std::all_of(mail.body.begin(), mail.body.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

void PictureMailTest::quotedPrintable_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("ASCII stays") << QByteArray("VIMLO: sol hus") << QByteArray("VIMLO: sol hus");
    QTest::newRow("8-bit bytes in capital hex")
        << QByteArray("\xe6\xf8\xe5\x80") << QByteArray("=E6=F8=E5=80");
    QTest::newRow("the equals sign") << QByteArray("a=b") << QByteArray("a=3Db");
    QTest::newRow("a space or tab ending a line")
        << QByteArray("a \r\nb\t\r\nc ") << QByteArray("a=20\r\nb=09\r\nc=20");
    QTest::newRow("spaces inside a line stay") << QByteArray("a  b") << QByteArray("a  b");
    QTest::newRow("a lone CR or LF is a byte") << QByteArray("a\rb\nc") << QByteArray("a=0Db=0Ac");
    QTest::newRow("76 characters fit on a line") << QByteArray(76, 'x') << QByteArray(76, 'x');
    QTest::newRow("a longer line is broken softly")
        << QByteArray(80, 'x') << QByteArray(75, 'x') + "=\r\n" + QByteArray(5, 'x');
    QTest::newRow("an encoded byte is not split")
        << QByteArray(74, 'x') + "\xe6y" << QByteArray(74, 'x') + "=\r\n=E6y";
}

void PictureMailTest::quotedPrintable()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, encoded);
    const std::string out = EncodeQuotedPrintable(text.toStdString());
    QCOMPARE(QByteArray::fromStdString(out), encoded);
    std::size_t longest = 0;
    for (std::size_t line = 0; line <= out.size();)
    {
        const std::size_t end = std::min(out.find("\r\n", line), out.size());
        longest = std::max(longest, end - line);
        line = end + 2;
    }
    QVERIFY(longest <= 76);
    // Python's decoder gives the bytes back.
    QProcess python;
    python.start(
        "python3",
        {"-c", "import quopri,sys; sys.stdout.buffer.write(quopri.decodestring(sys.stdin.buffer.read()))"});
    python.write(QByteArray::fromStdString(out));
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(60000) && python.exitCode() == 0);
    QCOMPARE(python.readAllStandardOutput(), text);
}

void PictureMailTest::nothingAfterTheLineHasASpace()
{
    // Whatever the words, names and pictures: the line is the last place with a space.
    const std::string line = "VIMLO: type related inline text html ";
    const std::vector<SymbolPicture> pictures{{"type", std::string(3000, ' ')}, {"html", "a b"}};
    const PictureMail mail =
        BuildPictureMail(line, pictures, "image png base64", "a@b c", "1.abc", "an answer reaches");
    const std::size_t at = mail.body.find(line);
    QVERIFY(at != std::string::npos);
    QCOMPARE(mail.body.find(' ', at + line.size()), std::string::npos);
    QCOMPARE(mail.body.find(kSymbolLinePrefix), at);
    QVERIFY(mail.headers.find("Message-ID: <") != std::string::npos);
}

QTEST_MAIN(PictureMailTest)
#include "PictureMailTest.moc"
