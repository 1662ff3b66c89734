// A parent's copy of what a child sends, on the real Postfix: with Anna's
// parent named, the letter she writes to Bjørn with the pointer reaches her
// parent's mailbox too, on the same delivery, and neither copy names the
// parent in a header line; also a letter that waited in the outbox; none
// when the copies are off.

#include "WritingPath.h"
#include "app/OutboxRetry.h"
#include "common/MailServerInfo.h"
#include "platform/settings/ParentCopyAddresses.h"

using namespace std::chrono_literals;

namespace
{

// The header lines and the body of a stored message.
QPair<QByteArray, QByteArray> HeadersAndBody(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stored = in.readAll();
    const qsizetype split = stored.indexOf("\n\n");
    return {stored.left(split + 1), stored.mid(split + 2)};
}

QByteArray HeaderValue(const QByteArray& headers, const QByteArray& name)
{
    for (const QByteArray& line : headers.split('\n'))
    {
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2);
    }
    return {};
}

} // namespace

class BlindCopyTest : public QObject
{
    Q_OBJECT

    WritingPath m_path;
    unsigned m_smtpPort = 0;
    QString m_domain;
    QString m_maildirBase;

    QStringList Mail(const char* box, int count)
    {
        return WaitForMaildirFiles(m_maildirBase + "/" + box, count);
    }
    int MailAfterAWhile(const char* box)
    {
        QTest::qWait(500);
        return static_cast<int>(Mail(box, 0).size());
    }
    void SetParent(const std::string& address)
    {
        platform::SaveParentCopyAddress(platform::ParentCopiesPath(m_path.Stores().session.GetFolder()),
                                        m_path.Anna()->GetId(), address);
    }
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_smtpPort); }

    // Bjørn's letter and the parent's are one message: the same Message-ID
    // and body, and no header line names the parent.
    void CheckTheSameLetter(const QString& bjorns, const QString& parents)
    {
        const auto [bjornHeaders, bjornBody] = HeadersAndBody(bjorns);
        const auto [parentHeaders, parentBody] = HeadersAndBody(parents);
        QVERIFY(!bjornBody.isEmpty());
        QCOMPARE(parentBody, bjornBody);
        QVERIFY(!HeaderValue(bjornHeaders, "Message-ID").isEmpty());
        QCOMPARE(HeaderValue(parentHeaders, "Message-ID"), HeaderValue(bjornHeaders, "Message-ID"));
        QCOMPARE(HeaderValue(parentHeaders, "To"), "<bjorn@" + m_domain.toLatin1() + ">");
        for (const QByteArray& headers : {bjornHeaders, parentHeaders})
        {
            QVERIFY2(!headers.contains("\nBcc:") && !headers.contains("\nCc:"), headers.constData());
            // Postfix names the mailbox it delivered to above the lines the
            // client wrote, which begin with the Date line; those never do.
            const QByteArray written = headers.mid(headers.indexOf("\nDate: "));
            QVERIFY(written.startsWith("\nDate: "));
            QVERIFY2(!written.contains("carl@"), headers.constData());
        }
    }

  private slots:
    void initTestCase()
    {
        QString missing;
        const std::optional<MailServerInfo> info = ReadyMailServers({"SMTP_PORT"}, missing);
        QVERIFY2(info, qPrintable(missing));
        m_smtpPort = info->Port("SMTP_PORT");
        m_domain = info->Value("DOMAIN");
        m_maildirBase = info->Value("MAILDIR_BASE");
        QVERIFY(m_path.MakeFolder());
    }

    void init()
    {
        QVERIFY(RunMailServerScript({"reset"}));
        QVERIFY(m_path.Open(m_domain));
        m_path.Send()->SetTickInterval(0ms);
        m_path.Anna()->SetSmtpServer(Server());
    }

    void cleanup()
    {
        SetParent("");
        m_path.Close();
    }

    void cleanupTestCase() { RunMailServerScript({"reset"}); }

    void theParentGetsWhatTheChildSends_data()
    {
        QTest::addColumn<QByteArray>("parent");
        QTest::addColumn<int>("copies");
        QTest::newRow("a parent named") << QByteArray("carl@vimlo.test") << 1;
        QTest::newRow("off") << QByteArray() << 0;
    }

    void theParentGetsWhatTheChildSends()
    {
        QFETCH(QByteArray, parent);
        QFETCH(int, copies);
        SetParent(parent.toStdString());
        QVERIFY(m_path.WriteAndSend({{1, 0}, {2, 5}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
        QCOMPARE(m_path.messages, QList<QByteArray>());
        QCOMPARE(m_path.Stores().outbox.GetCount(), 0);
        const QStringList bjorns = Mail("bjorn", 1);
        QCOMPARE(bjorns.size(), 1);
        if (copies == 0)
        {
            QCOMPARE(MailAfterAWhile("carl"), 0);
            return;
        }
        const QStringList parents = Mail("carl", 1);
        QCOMPARE(parents.size(), 1);
        CheckTheSameLetter(bjorns.first(), parents.first());
        QCOMPARE(MailAfterAWhile("carl"), 1);
    }

    // The server is down when Anna sends: the letter waits, and when the
    // retry sends it, the parent's copy goes with it, once.
    void aLetterThatWaitedTakesTheCopyAlong()
    {
        SetParent("carl@vimlo.test");
        m_path.Anna()->SetSmtpServer("127.0.0.1:1"); // nothing listens there
        QVERIFY(m_path.WriteAndSend({{0, 0}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
        QCOMPARE(m_path.Stores().outbox.GetCount(), 1);
        QCOMPARE(MailAfterAWhile("carl"), 0);

        m_path.Anna()->SetSmtpServer(Server());
        COutboxRetry retry(m_path.Stores());
        QSignalSpy rounds(&retry, &COutboxRetry::RoundEnded);
        retry.Start();
        QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 1, 20000);
        QCOMPARE(m_path.Stores().outbox.GetCount(), 0);
        const QStringList bjorns = Mail("bjorn", 1);
        const QStringList parents = Mail("carl", 1);
        QCOMPARE(bjorns.size(), 1);
        QCOMPARE(parents.size(), 1);
        CheckTheSameLetter(bjorns.first(), parents.first());
        retry.SendNow();
        QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 2, 20000);
        QCOMPARE(MailAfterAWhile("carl"), 1);
    }
};

QTEST_MAIN(BlindCopyTest)
#include "BlindCopyTest.moc"
