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
#include "model/MimeText.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/SymbolLine.h"
#include "model/User.h"
#include "platform/gui/MailPicture.h"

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
    void nothingAfterTheLineHasASpace();

  private:
    // Sends the job through the send worker and fetches the one message back.
    bool SendAndFetch(SendJob job, CInternetMessage& fetched);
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
    const std::optional<MailServerInfo> info = ReadMailServerInfo();
    QVERIFY2(info, "tests/mailserver/mailserver.sh info failed");
    m_smtpPort = info->Port("SMTP_PORT");
    m_pop3Port = info->Port("POP3_PORT");
    m_domain = info->Value("DOMAIN");
    m_maildirBase = info->Value("MAILDIR_BASE");
    m_passwords = info->passwords;
    QVERIFY(IsListening(m_smtpPort) && IsListening(m_pop3Port));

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

bool PictureMailTest::SendAndFetch(SendJob job, CInternetMessage& fetched)
{
    job.m_strServer = "127.0.0.1:" + std::to_string(m_smtpPort);
    job.m_strFrom = Address("anna");
    job.m_strTo = Address("bjorn");
    job.m_socketFactory = platform::TcpSocketFactory(10s);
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
    // One message in every shipped language, and one with a symbol twice.
    CLanguageList languages;
    languages.FindLanguages(VIMLO_DATA "/Languages");
    languages.LoadWords();
    for (int l = 0; l < languages.GetCount(); ++l)
    {
        const QString name = QString::fromStdString(languages.GetAt(l).m_strName);
        QTest::newRow(qPrintable(name)) << name << false;
    }
    QTest::newRow("Norsk, a symbol twice") << QString("Norsk") << true;
}

void PictureMailTest::sentAndFetched()
{
    QFETCH(QString, language);
    QFETCH(bool, repeat);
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
    QVERIFY(SendAndFetch(job, fetched));
    const QByteArray raw = QByteArray::fromStdString(fetched.m_headerText + "\r\n\r\n" + fetched.m_body);
    qInfo("%s: %lld bytes as fetched, %zu pictures", qPrintable(language), static_cast<long long>(raw.size()),
          distinct.size());
    QVERIFY2(raw.size() < 200 * 1024, qPrintable(QString::number(raw.size())));

    // A Vimlo that reads only the line: the words after the first "VIMLO: "
    // of the raw bytes, split at spaces, unknown ones dropped, in any language.
    QVERIFY(fetched.m_headerText.find(kSymbolLinePrefix) == std::string::npos);
    const std::vector<std::string> tokens = SymbolLineWords(raw.toStdString());
    QVERIFY(tokens.size() >= lineWords.size());
    QCOMPARE(std::vector<std::string>(tokens.begin(), tokens.begin() + 12), lineWords);
    for (int l = 0; l < m_languages.GetCount(); ++l)
        for (std::size_t t = 12; t < tokens.size(); ++t)
            QVERIFY2(m_languages.WordToSymbol(l, tokens[t]) == "error", tokens[t].c_str());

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

    // A reader's mail program.
    const QJsonObject parsed = ParseWithPython(raw);
    QVERIFY(!parsed.isEmpty());
    QCOMPARE(parsed["type"].toString(), QString("multipart/alternative"));
    QCOMPARE(parsed["mimeVersion"].toString(), QString("1.0"));
    QVERIFY(parsed["messageId"].toString().endsWith("@" + m_domain + ">"));
    QCOMPARE(parsed["defects"].toInt(), 0);
    QCOMPARE(parsed["plain"].toString(), FromCp1252(job.m_strOutgoing));
    QCOMPARE(parsed["charset"].toString(), QString("windows-1252"));
    QCOMPARE(parsed["transferEncoding"].toString(), QString("8bit"));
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
