// The writing path ends at the real Postfix that tests/mailserver/mailserver.sh
// runs: the message Anna writes with the pointer arrives in Bjørn's Maildir as
// the exact symbol line, through her own server and through the default one.
// On an IMAP account the letter is kept on this machine and, once, in the
// account's sent folder on the real Dovecot, also when the outbox sends it again.
// The servers must be up: this test fails, it does not skip, without them.

#include "WritingPath.h"
#include "app/OutboxRetry.h"
#include "common/MailServerInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

class SendRealServerTest : public QObject
{
    Q_OBJECT

    WritingPath m_path;
    unsigned m_smtpPort = 0;
    unsigned m_submissionPort = 0;
    unsigned m_imapPort = 0;
    QString m_domain;
    QString m_maildirBase;

    // The files of Bjørn's Maildir, waiting until there are `count`.
    QStringList BjornsMail(int count) { return WaitForMaildirFiles(m_maildirBase + "/bjorn", count); }

    // Anna's IMAP folders as Python's imaplib finds them: each folder's
    // messages with their Message-ID and flags (sent_folder.py).
    QJsonObject AnnasFolders()
    {
        QProcess python;
        python.start("python3", {VIMLO_SENT_FOLDER_SCRIPT, QString::number(m_imapPort), "anna", "anna-pass"});
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return QJsonObject{{"error", QString::fromLocal8Bit(python.readAllStandardError())}};
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

    // The letters sent, as the next start reads them from disk.
    std::vector<CEmail> SentOnDisk()
    {
        CSentMail sent(m_path.Stores().mailbox);
        sent.Load();
        std::vector<CEmail> letters;
        for (int i = 0; i < sent.GetCount(); ++i)
            letters.push_back(*sent.GetAt(i));
        return letters;
    }

    // Anna's account is IMAP on the real Dovecot, and she sends through Postfix.
    void AnnaOnImap()
    {
        m_path.Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        m_path.Anna()->SetPop3Server("imap+starttls://127.0.0.1:" + std::to_string(m_imapPort));
        m_path.Anna()->SetPassword("anna-pass");
    }

    // The body of a stored message: what follows the empty line after the headers.
    static QByteArray Body(const QString& file, QByteArray* headers = nullptr)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        const QByteArray stored = in.readAll();
        const qsizetype split = stored.indexOf("\n\n");
        if (headers)
            *headers = stored.left(split + 1);
        return split < 0 ? QByteArray() : stored.mid(split + 2);
    }

    // The plain-text part of a picture mail as Postfix stored it (LF line
    // ends): the symbol line, byte for byte; empty when the body is no picture mail.
    static QByteArray PlainPart(const QByteArray& body)
    {
        if (!body.startsWith("--=_vimlo_alt_"))
            return {};
        const qsizetype start = body.indexOf("\n\n") + 2;
        const qsizetype end = body.indexOf("\n--=_vimlo_alt_", start);
        return end < start ? QByteArray() : body.mid(start, end - start);
    }

  private slots:
    void initTestCase()
    {
        QString missing;
        const std::optional<MailServerInfo> info =
            ReadyMailServers({"SMTP_PORT", "SUBMISSION_PORT", "IMAP_PORT"}, missing);
        QVERIFY2(info, qPrintable(missing));
        m_smtpPort = info->Port("SMTP_PORT");
        m_submissionPort = info->Port("SUBMISSION_PORT");
        m_imapPort = info->Port("IMAP_PORT");
        m_domain = info->Value("DOMAIN");
        m_maildirBase = info->Value("MAILDIR_BASE");
        QVERIFY(m_smtpPort > 0 && m_submissionPort > 0 && !m_domain.isEmpty() && !m_maildirBase.isEmpty());
        QVERIFY(m_path.MakeFolder());
    }

    void init()
    {
        QVERIFY(RunMailServerScript({"reset"}));
        QCOMPARE(BjornsMail(0).size(), 0);
        QVERIFY(m_path.Open(m_domain));
        m_path.Send()->SetTickInterval(0ms);
    }

    void cleanup() { m_path.Close(); }

    // No message left behind for whoever uses the servers next.
    void cleanupTestCase() { RunMailServerScript({"reset"}); }

    void messageArrivesAsTheSymbolLine()
    {
        const std::string server = "127.0.0.1:" + std::to_string(m_smtpPort);
        // First through Anna's own server, then, with none of her own, through
        // the default one, then through her own submission server with TLS and
        // her login.
        m_path.Anna()->SetSmtpServer(server);
        m_path.Stores().session.SetSmtpServer("127.0.0.1:1");
        const QList<QList<QPair<int, int>>> messages = {{{1, 0}, {0, 1}, {2, 5}}, {{2, 11}}, {{0, 3}}};
        const QList<QByteArray> lines = {"VIMLO: bjarne anna bl\xe5"
                                         "b\xe6r ",
                                         "VIMLO: bl\xe5"
                                         "b\xe6r ",
                                         "VIMLO: anna "};
        QStringList seen;
        for (int i = 0; i < messages.size(); ++i)
        {
            if (i == 1)
            {
                m_path.Anna()->SetSmtpServer("");
                m_path.Stores().session.SetSmtpServer(server);
            }
            if (i == 2)
            {
                m_path.Anna()->SetSmtpServer("smtp+starttls://127.0.0.1:" + std::to_string(m_submissionPort));
                m_path.Anna()->SetPassword("anna-pass");
                m_path.Stores().session.SetSmtpServer("127.0.0.1:1");
            }
            QVERIFY(m_path.WriteAndSend(messages[i]));
            // A second message starts again: the envelope at its start, no passes counted.
            QCOMPARE(m_path.Send()->GetPasses(), 0);
            QVERIFY(m_path.Send()->GetEnvelopeX() <= CSendScreen::kEnvelopeStartX + 2);
            QVERIFY(!m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled());
            QVERIFY(!m_path.Dialog().findChild<CPictureButton*>("back")->isEnabled());

            QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
            QCOMPARE(m_path.messages, QList<QByteArray>());
            QCOMPARE(m_path.Sounds(), (QStringList{"stop", "play next.wav", "stop", "play send.wav"}));
            QString why;
            QVERIFY2(NavigationKeptOff(m_path.Changes(), why, true), qPrintable(why));

            const QStringList files = BjornsMail(i + 1);
            QCOMPARE(files.size(), i + 1);
            QStringList arrived = files;
            for (const QString& file : seen)
                arrived.removeAll(file);
            QCOMPARE(arrived.size(), 1);
            seen = files;
            QByteArray headers;
            const QByteArray body = Body(arrived.first(), &headers);
            QCOMPARE(PlainPart(body), lines[i]);
            QVERIFY(body.endsWith("--\n\n"));
            QVERIFY(headers.contains("\nContent-Type: multipart/alternative; boundary=\"=_vimlo_alt_"));
            // One picture for each different symbol.
            QCOMPARE(body.count("\nContent-Type:image/png\n"), i == 0 ? 3 : 1);
            QVERIFY(headers.contains("\nFrom: anna@" + m_domain.toLatin1() + "\n"));
            QVERIFY(headers.contains("\nTo: <bjorn@" + m_domain.toLatin1() + ">\n"));
            QVERIFY(headers.contains("\nSubject: Vimlo mail\n"));

            m_path.Click(m_path.Dialog().findChild<CPictureButton*>("next"));
            QCOMPARE(m_path.Dialog().GetCurrent(), int(screens::Start));
        }
    }

    // The server cannot be reached when Anna sends: the adult's list says
    // why, the letter waits in the outbox, and once the server is there the
    // retry sends it, once; a second round finds nothing more to send.
    void failedSendWaitsAndGoesOnce()
    {
        m_path.Anna()->SetSmtpServer("127.0.0.1:1"); // nothing listens there
        QVERIFY(m_path.WriteAndSend({{1, 0}, {2, 5}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
        QCOMPARE(m_path.messages, QList<QByteArray>());
        // The client's words, then the advice: nothing listens on that port.
        const QList<QByteArray> told = m_path.AdultTexts();
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].startsWith(kFailureText + "\n\n(Unable to connect to server)\n\n"));
        QVERIFY(told[0].contains("Serveren 127.0.0.1 tar ikke imot tilkoblinger p\xe5 port 1."));
        QString why;
        QVERIFY2(NavigationKeptOff(m_path.Changes(), why, false), qPrintable(why));
        QCOMPARE(m_path.Stores().outbox.GetCount(), 1);
        m_path.Click(m_path.Dialog().findChild<CPictureButton*>("next"));
        QCOMPARE(m_path.Dialog().GetCurrent(), int(screens::Start));

        m_path.Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        COutboxRetry retry(m_path.Stores());
        QSignalSpy rounds(&retry, &COutboxRetry::RoundEnded);
        retry.Start();
        QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 1, 20000);
        QCOMPARE(m_path.Stores().outbox.GetCount(), 0);
        QStringList files = BjornsMail(1);
        QCOMPARE(files.size(), 1);
        QCOMPARE(PlainPart(Body(files.first())), QByteArray("VIMLO: bjarne bl\xe5"
                                                            "b\xe6r "));
        retry.SendNow();
        QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 2, 20000);
        QCOMPARE(BjornsMail(2).size(), 1);
        // The failure stays in the list until the adult deletes it.
        QCOMPARE(m_path.AdultTexts(), told);
    }

    // An IMAP account without a sent folder (Dovecot offers no special use
    // here): the folder "Sent" is made, and holds the very message, once,
    // read; the letter is kept on this machine with its Message-ID's text.
    void imapAccountKeepsTheLetterInItsSentFolder()
    {
        AnnaOnImap();
        QVERIFY(AnnasFolders().contains("INBOX"));
        QVERIFY(!AnnasFolders().contains("Sent"));
        QVERIFY(m_path.WriteAndSend({{1, 0}, {2, 5}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
        QCOMPARE(m_path.messages, QList<QByteArray>());
        // Next does not wait for the copy.
        QTRY_VERIFY_WITH_TIMEOUT(!AnnasFolders().value("Sent").toArray().isEmpty(), 20000);
        QCOMPARE(m_path.AdultTexts(), QList<QByteArray>());

        const std::vector<CEmail> sent = SentOnDisk();
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(sent[0].GetBody(), std::string("VIMLO: bjarne bl\xe5"
                                                "b\xe6r "));
        QCOMPARE(sent[0].GetFrom(), "anna@" + m_domain.toStdString());
        QCOMPARE(sent[0].GetTo(), "bjorn@" + m_domain.toStdString());
        QVERIFY(!sent[0].GetPath().empty());

        const QStringList files = BjornsMail(1);
        QCOMPARE(files.size(), 1);
        QByteArray delivered;
        Body(files.first(), &delivered);
        const QJsonObject folders = AnnasFolders();
        const QJsonArray copies = folders.value("Sent").toArray();
        QCOMPARE(copies.size(), 1);
        const QString messageId = copies[0].toObject().value("messageId").toString();
        QCOMPARE(messageId, "<" + QString::fromStdString(sent[0].GetPath()) + ".vimlo@" + m_domain + ">");
        QVERIFY(delivered.contains("\nMessage-ID: " + messageId.toLatin1() + "\n"));
        QVERIFY(copies[0].toObject().value("flags").toArray().contains("\\Seen"));
        // The very message: what Postfix delivered from its Date line on (the
        // lines before are its own), with the line ends IMAP gives.
        QFile file(files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        QByteArray message = whole.mid(whole.indexOf("Date: "));
        message.replace("\n", "\r\n");
        QCOMPARE(copies[0].toObject().value("size").toInt(), int(message.size()));
        QCOMPARE(folders.value("INBOX").toArray().size(), 0);
    }

    // Ended between saving the letters sent and saving the outbox, the retry
    // sends the letter again: it is still kept once here. And when the
    // outbox sends a letter whose copy an earlier try made, the copy is not
    // made a second time.
    void outboxRetryKeepsTheLetterOnce()
    {
        AnnaOnImap();
        m_path.Anna()->SetSmtpServer("127.0.0.1:1"); // nothing listens there
        QVERIFY(m_path.WriteAndSend({{1, 0}, {2, 5}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
        QCOMPARE(m_path.Stores().outbox.GetCount(), 1);
        QCOMPARE(SentOnDisk().size(), std::size_t(0));
        const CEmail waiting = *m_path.Stores().outbox.GetAt(0);

        m_path.Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        {
            COutboxRetry retry(m_path.Stores());
            QSignalSpy rounds(&retry, &COutboxRetry::RoundEnded);
            retry.SetStopAt(COutboxRetry::Moment::Kept);
            retry.Start();
            QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 1, 20000);
        }
        QCOMPARE(SentOnDisk().size(), std::size_t(1));
        QCOMPARE(m_path.Stores().outbox.GetCount(), 1);
        QCOMPARE(BjornsMail(1).size(), 1);

        COutboxRetry retry(m_path.Stores());
        QSignalSpy rounds(&retry, &COutboxRetry::RoundEnded);
        retry.Start();
        QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 1, 20000);
        QCOMPARE(m_path.Stores().outbox.GetCount(), 0);
        QCOMPARE(BjornsMail(2).size(), 2);
        std::vector<CEmail> sent = SentOnDisk();
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(sent[0].GetPath(), waiting.GetPath());
        QCOMPARE(AnnasFolders().value("Sent").toArray().size(), 1);

        // The outbox holds it again, as when the program ended after the
        // copy was made but before the outbox was saved.
        m_path.Stores().outbox.Add(waiting.GetFrom(), waiting.GetTo(), waiting.GetBody(), waiting.GetTime(),
                                   waiting.GetPath());
        retry.SendNow();
        QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 2, 20000);
        QCOMPARE(BjornsMail(3).size(), 3);
        QCOMPARE(SentOnDisk().size(), std::size_t(1));
        const QJsonArray copies = AnnasFolders().value("Sent").toArray();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies[0].toObject().value("messageId").toString(),
                 "<" + QString::fromStdString(waiting.GetPath()) + ".vimlo@" + m_domain + ">");
        QCOMPARE(m_path.AdultTexts().size(), 1); // the first failure alone
    }
};

QTEST_MAIN(SendRealServerTest)
#include "SendRealServerTest.moc"
