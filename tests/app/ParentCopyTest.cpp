// A parent's copies of the letters a child gets, on the real Postfix and
// Dovecot: each letter fetched for Anna, and each that waits for an adult,
// goes to her parent's mailbox as an attachment with a line that says why it
// waits, read back by Python's MIME parser byte for byte. With the server
// down the copies wait, also across a restart, and then go once each. None
// goes when the copies are off, when the parent's address is Anna's own, of
// a letter that is itself a copy, or of one the parent wrote; a fetch that
// cannot be saved keeps none, and the next fetch copies each letter once; a
// run that ends during a copy's try sends it again only when the server's
// 250 came before the save, with the same Message-ID.

#include "app/OutboxRetry.h"
#include "mail/MakeReceiveJob.h"
#include "mail/ParentCopyMail.h"
#include "model/Stores.h"
#include "platform/settings/ParentCopyAddresses.h"

#include "common/MailServerInfo.h"
#include "mail/ReceiveRun.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace
{

// A photo as a phone attaches it: a few bytes of JPEG, base64.
const QByteArray kPhoto = QByteArray("\xff\xd8\xff\xe0 a photo of a dog \xff\xd9").toBase64();

// A letter to Anna as another mail program writes it.
QByteArray Letter(const QByteArray& from, const QByteArray& subject, const QByteArray& extraHeaders = {})
{
    return "From: " + from + "\r\nTo: anna@vimlo.test\r\nSubject: " + subject +
           "\r\nDate: Tue, 5 Jan 2027 09:00:00 +0100\r\nMIME-Version: 1.0\r\n" + extraHeaders +
           "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
           "Hei Anna! Her er hunden v\xc3\xa5r. Hund og kake.\r\n"
           "--b1\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"hund.jpg\"\r\n\r\n" +
           kPhoto + "\r\n--b1--\r\n";
}

// What read_parent_copy.py finds in a copy beside the letter's own file.
QJsonObject ReadCopy(const QString& copyFile, const QString& letterFile)
{
    QProcess python;
    python.start("python3", {VIMLO_READ_PARENT_COPY, copyFile, letterFile});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
    {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QString SubjectOf(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : in.readAll().split('\n'))
    {
        if (line.isEmpty())
            break;
        if (line.startsWith("Subject: "))
            return QString::fromUtf8(line.mid(9));
    }
    return {};
}

} // namespace

class ParentCopyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CStores> m_stores;
    unsigned m_smtpPort = 0;
    unsigned m_pop3Port = 0;
    unsigned m_imapPort = 0;
    QString m_maildirBase;
    std::uint32_t m_anna = 0;

    std::string Folder() const { return m_dir->path().toStdString() + "/"; }
    CUser* Anna() const { return m_stores->users.FindById(m_anna); }
    QString CopiesFile() const { return m_dir->filePath("emails.vimlo.parentcopies"); }
    QStringList Mail(const char* box, int count) const
    {
        return WaitForMaildirFiles(m_maildirBase + "/" + box, count);
    }
    // What is in the Maildir once a letter on its way would have arrived.
    int MailAfterAWhile(const char* box) const
    {
        QTest::qWait(500);
        return static_cast<int>(Mail(box, 0).size());
    }

    // The stores as a start finds them on disk.
    void Restart()
    {
        m_stores = std::make_unique<CStores>();
        UseFolder(*m_stores, Folder());
        m_stores->session.SetFolder(Folder());
        m_stores->session.Load();
        m_stores->users.Load();
        m_stores->mailbox.Load();
        m_stores->held.Load();
        m_stores->bin.Load();
        m_stores->outbox.Load();
        m_stores->parentCopies.Load();
        m_stores->adultMessages.Load();
        m_stores->session.SetCurrentUser(Anna());
    }

    void SetParent(const std::string& address)
    {
        platform::SaveParentCopyAddress(platform::ParentCopiesPath(Folder()), m_anna, address);
    }

    // Hands the letter to Postfix for Anna, as any mail program would.
    bool Deliver(const QByteArray& envelopeFrom, const QByteArray& letter)
    {
        QProcess python;
        python.start("python3",
                     {"-c",
                      "import smtplib,sys; s=smtplib.SMTP('127.0.0.1', int(sys.argv[1])); "
                      "s.sendmail(sys.argv[2], ['anna@vimlo.test'], sys.stdin.buffer.read()); s.quit()",
                      QString::number(m_smtpPort), QString::fromLatin1(envelopeFrom)});
        python.write(letter);
        python.closeWriteChannel();
        return python.waitForFinished(30000) && python.exitCode() == 0;
    }

    // Anna's fetch as her inbox runs it, by POP3 unless a server is named;
    // strangers' mail waits for an adult.
    bool Fetch(const std::string& server = {})
    {
        ReceiveJob job = MakeReceiveJob(*m_stores, platform::SocketLimits());
        job.server = server.empty() ? "127.0.0.1:" + std::to_string(m_pop3Port) : server;
        job.password = "anna-pass";
        job.holdStrangers = true;
        QList<int> posted;
        QStringList shown;
        const bool fetched = RunFetch(*m_stores, job, posted, shown) == 0;
        if (!shown.isEmpty())
            qWarning() << "shown:" << shown;
        return fetched;
    }

    // One round of the retry on these stores, through Anna's SMTP server.
    void RetryRound()
    {
        COutboxRetry retry(*m_stores);
        QSignalSpy rounds(&retry, &COutboxRetry::RoundEnded);
        retry.Start();
        QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 1, 30000);
        retry.Stop();
    }

    int CopiesOnDisk() const
    {
        CStores reloaded;
        reloaded.mailbox.SetFileName(Folder() + "emails.vimlo");
        reloaded.parentCopies.Load();
        return reloaded.parentCopies.GetCount();
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        QString missing;
        const std::optional<MailServerInfo> info =
            ReadyMailServers({"SMTP_PORT", "POP3_PORT", "IMAP_PORT"}, missing);
        QVERIFY2(info, qPrintable(missing));
        m_smtpPort = info->Port("SMTP_PORT");
        m_pop3Port = info->Port("POP3_PORT");
        m_imapPort = info->Port("IMAP_PORT");
        m_maildirBase = info->Value("MAILDIR_BASE");
    }

    void init()
    {
        QVERIFY(RunMailServerScript({"reset"}));
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        {
            CStores stores;
            UseFolder(stores, Folder());
            std::uint32_t bjorn = 0;
            for (const char* login : {"anna", "bjorn"})
            {
                auto user = std::make_unique<CUser>();
                user->SetName(login == std::string("anna") ? "Anna" : "Bj\xf8rn");
                user->SetEmail(login + std::string("@vimlo.test"));
                user->SetLogin(login);
                user->SetLocal(true, 0);
                user->SetSmtpServer("127.0.0.1:1"); // nobody listens: the server is down
                CUser* added = stores.users.Add(std::move(user));
                (login == std::string("anna") ? m_anna : bjorn) = added->GetId();
            }
            stores.users.FindById(m_anna)->AddFriend(bjorn, "");
            stores.users.Save();
        }
        Restart();
    }

    void cleanup()
    {
        m_stores.reset();
        m_dir.reset();
    }

    void cleanupTestCase() { RunMailServerScript({"reset"}); }

    // A friend's letter with a photo, a stranger's and one without a sender
    // address: each copied once, after the server was down and the program
    // started again; the copies of a copy and of the parent's own letter
    // are never made.
    void copiesGoOnceAfterTheServerWasDown()
    {
        SetParent("carl@vimlo.test");
        QVERIFY(Deliver("bjorn@vimlo.test", Letter("Bj\xc3\xb8rn <bjorn@vimlo.test>", "Hunden min")));
        QVERIFY(Deliver("onkel@fremmed.example",
                        Letter("\"Snill Onkel\" <onkel@fremmed.example>", "Vil du ha godteri?")));
        QVERIFY(Deliver("noen@vimlo.test", Letter("Hemmelig:;", "Gjett hvem")));
        QVERIFY(Deliver("dora@vimlo.test",
                        Letter("dora@vimlo.test", "Kopi: e-post til Dora", "X-Vimlo-Parent-Copy: yes\r\n")));
        QVERIFY(Deliver("carl@vimlo.test", Letter("Carl <carl@vimlo.test>", "Fra pappa")));
        const QStringList letters = Mail("anna", 5);
        QCOMPARE(letters.size(), 5);
        // The letters as Dovecot hands them over, kept to compare with the copies.
        QTemporaryDir kept;
        QMap<QString, QString> letterOfSubject;
        for (const QString& file : letters)
        {
            const QString copy = kept.filePath(QString::number(letterOfSubject.size()));
            QVERIFY(QFile::copy(file, copy));
            letterOfSubject[SubjectOf(file)] = copy;
        }

        QVERIFY(Fetch());
        QCOMPARE(m_stores->mailbox.GetCount() + m_stores->held.GetCount(), 5);
        QCOMPARE(m_stores->parentCopies.GetCount(), 3);
        QCOMPARE(CopiesOnDisk(), 3);

        // The server is down: the copies wait, and the adult is told once.
        RetryRound();
        QCOMPARE(CopiesOnDisk(), 3);
        QCOMPARE(m_stores->adultMessages.GetCount(), 1);
        QCOMPARE(MailAfterAWhile("carl"), 0);

        // The next start, with the server up: each goes once.
        Restart();
        QCOMPARE(m_stores->parentCopies.GetCount(), 3);
        Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        RetryRound();
        QCOMPARE(CopiesOnDisk(), 0);
        const QStringList copies = Mail("carl", 3);
        QCOMPARE(copies.size(), 3);
        RetryRound();
        QCOMPARE(MailAfterAWhile("carl"), 3);

        struct Expected
        {
            QString letterSubject;
            QString subject;
            QString why;
        };
        const QList<Expected> expected = {
            {"Hunden min", "Kopi: e-post til Anna", "Anna har fått dette brevet i Vimlo."},
            {"Vil du ha godteri?", "Kopi: e-post til Anna venter på en voksen",
             "Brevet venter på en voksen fordi avsenderen ikke er en venn av Anna."},
            {"Gjett hvem", "Kopi: e-post til Anna venter på en voksen",
             "Brevet venter på en voksen fordi avsenderen ikke har en e-postadresse det kan svares til."},
        };
        QSet<QString> seen;
        for (const QString& file : copies)
        {
            QJsonObject copy;
            QString letterSubject;
            for (auto it = letterOfSubject.begin(); it != letterOfSubject.end() && copy.isEmpty(); ++it)
            {
                const QJsonObject read = ReadCopy(file, it.value());
                if (read.value("letterSubject").toString() == it.key())
                {
                    copy = read;
                    letterSubject = it.key();
                }
            }
            QVERIFY2(!copy.isEmpty(), qPrintable("no letter for the copy " + file));
            seen.insert(letterSubject);
            const auto found =
                std::find_if(expected.begin(), expected.end(),
                             [&](const Expected& e) { return e.letterSubject == letterSubject; });
            QVERIFY2(found != expected.end(), qPrintable("a copy of " + letterSubject));
            QCOMPARE(copy.value("type").toString(), QString("multipart/mixed"));
            QCOMPARE(copy.value("from").toString(), QString("anna@vimlo.test"));
            QCOMPARE(copy.value("to").toString(), QString("carl@vimlo.test"));
            QCOMPARE(copy.value("subject").toString(), found->subject);
            QCOMPARE(copy.value("marked").toString(), QString("yes"));
            QCOMPARE(copy.value("auto").toString(), QString("auto-generated"));
            QVERIFY(!copy.value("bcc").toBool());
            const QString text = copy.value("text").toString();
            QVERIFY2(text.startsWith("Kopi av e-post til Anna (anna@vimlo.test) fra "), qPrintable(text));
            QVERIFY2(text.contains(found->why), qPrintable(text));
            QVERIFY2(text.contains("Emne: " + letterSubject), qPrintable(text));
            QVERIFY2(text.contains("Brevet ligger ved slik det kom."), qPrintable(text));
            QCOMPARE(copy.value("attachments").toVariant().toStringList(), QStringList{"message/rfc822"});
            QCOMPARE(copy.value("photos").toVariant().toStringList(), QStringList{"image/jpeg"});
            QVERIFY2(copy.value("sameBytes").toBool(),
                     qPrintable("the attachment is not the letter " + file));
        }
        QCOMPARE(seen, (QSet<QString>{"Hunden min", "Vil du ha godteri?", "Gjett hvem"}));
        // The stranger's name as the parent reads it.
        bool namedStranger = false;
        for (const QString& file : copies)
            namedStranger = namedStranger || ReadCopy(file, letterOfSubject["Vil du ha godteri?"])
                                                 .value("text")
                                                 .toString()
                                                 .contains("fra Snill Onkel <onkel@fremmed.example>.");
        QVERIFY(namedStranger);
    }

    // Mail fetched by IMAP is copied the same way, the letter attached as
    // the server handed it over.
    void aLetterFetchedByImapIsCopied()
    {
        SetParent("carl@vimlo.test");
        QVERIFY(Deliver("bjorn@vimlo.test", Letter("bjorn@vimlo.test", "Hunden min")));
        const QStringList letters = Mail("anna", 1);
        QCOMPARE(letters.size(), 1);
        QTemporaryDir kept;
        const QString letter = kept.filePath("letter");
        QVERIFY(QFile::copy(letters.first(), letter));
        QVERIFY(Fetch("imap+starttls://127.0.0.1:" + std::to_string(m_imapPort)));
        QCOMPARE(m_stores->mailbox.GetCount(), 1);
        QCOMPARE(CopiesOnDisk(), 1);
        Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        RetryRound();
        const QStringList copies = Mail("carl", 1);
        QCOMPARE(copies.size(), 1);
        const QJsonObject copy = ReadCopy(copies.first(), letter);
        QCOMPARE(copy.value("letterSubject").toString(), QString("Hunden min"));
        QVERIFY(copy.value("text").toString().contains("Anna har fått dette brevet i Vimlo."));
        QVERIFY(copy.value("sameBytes").toBool());
    }

    // No copy when the copies are off, or when the parent's address is the
    // child's own (the copy would come back to her and round again); no file
    // is made for them.
    void noCopies_data()
    {
        QTest::addColumn<QByteArray>("parent");
        QTest::newRow("off") << QByteArray();
        QTest::newRow("the child's own address") << QByteArray("Anna@Vimlo.test");
        QTest::newRow("not an address") << QByteArray("carl");
    }

    void noCopies()
    {
        QFETCH(QByteArray, parent);
        SetParent(parent.toStdString());
        QVERIFY(Deliver("bjorn@vimlo.test", Letter("bjorn@vimlo.test", "Hunden min")));
        QVERIFY(Deliver("onkel@fremmed.example", Letter("onkel@fremmed.example", "Godteri")));
        QCOMPARE(Mail("anna", 2).size(), 2);
        QVERIFY(Fetch());
        QCOMPARE(m_stores->mailbox.GetCount() + m_stores->held.GetCount(), 2);
        QCOMPARE(m_stores->parentCopies.GetCount(), 0);
        QVERIFY(!QFile::exists(CopiesFile()));
        Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        RetryRound();
        QCOMPARE(MailAfterAWhile("carl"), 0);
        QCOMPARE(MailAfterAWhile("anna"), 0);
    }

    // A fetch whose mail cannot be saved keeps no copy, whether the copies
    // could be kept or not: the letter stays on the server, and the next
    // fetch copies it, once.
    void aFetchNotSavedKeepsNoCopy_data()
    {
        QTest::addColumn<bool>("copiesWritable");
        QTest::newRow("copies kept, then dropped") << true;
        QTest::newRow("copies not kept either") << false;
    }

    void aFetchNotSavedKeepsNoCopy()
    {
        QFETCH(bool, copiesWritable);
        SetParent("carl@vimlo.test");
        QVERIFY(Deliver("bjorn@vimlo.test", Letter("bjorn@vimlo.test", "Hunden min")));
        QCOMPARE(Mail("anna", 1).size(), 1);
        if (copiesWritable)
            m_stores->parentCopies.SetFileName(CopiesFile().toStdString());
        m_stores->mailbox.SetFileName(Folder() + "missing/emails.vimlo");
        QVERIFY(Fetch());
        QCOMPARE(m_stores->parentCopies.GetCount(), 0);
        QCOMPARE(CopiesOnDisk(), 0);
        QCOMPARE(Mail("anna", 1).size(), 1); // still on the server
        Restart();
        QVERIFY(Fetch());
        QCOMPARE(m_stores->parentCopies.GetCount(), 1);
        QCOMPARE(CopiesOnDisk(), 1);
        Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        RetryRound();
        QCOMPARE(Mail("carl", 1).size(), 1);
        QCOMPARE(CopiesOnDisk(), 0);
    }

    // Copies kept just before a fetch's save that the program did not live
    // to finish: at the next start the one whose letter was stored goes, the
    // one whose letter was not is dropped (its letter comes again).
    void copiesOfAnEndedFetchAreSettled()
    {
        auto email = std::make_unique<CEmail>();
        email->SetTo("anna@vimlo.test");
        email->SetFrom("bjorn@vimlo.test");
        email->SetBody("VIMLO: hund ");
        const std::uint32_t stored = m_stores->mailbox.Add(std::move(email))->GetId();
        m_stores->mailbox.Save();
        const std::string copy = "Subject: Kopi: e-post til Anna\r\nMIME-Version: 1.0\r\n"
                                 "Content-Type: text/plain; charset=utf-8\r\n\r\nKopi.\r\n";
        m_stores->parentCopies.Add(stored, "anna@vimlo.test", "carl@vimlo.test", 1700000000, copy);
        m_stores->parentCopies.Add(stored + 1, "anna@vimlo.test", "carl@vimlo.test", 1700000000, copy);
        m_stores->parentCopies.Save();

        Restart();
        QCOMPARE(m_stores->parentCopies.GetCount(), 2);
        Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        RetryRound();
        QCOMPARE(Mail("carl", 1).size(), 1);
        QCOMPARE(MailAfterAWhile("carl"), 1);
        QCOMPARE(CopiesOnDisk(), 0);
    }

    // The run ends at a moment of a copy's try; the next start sends what
    // the file on disk still holds. Ended between the server's 250 and the
    // save, the copy goes a second time with the same Message-ID; ended
    // after the save, once.
    void runEndsDuringACopy_data()
    {
        QTest::addColumn<int>("moment");
        QTest::addColumn<int>("delivered");
        QTest::newRow("250 received, not saved") << int(COutboxRetry::Moment::Accepted) << 2;
        QTest::newRow("saved") << int(COutboxRetry::Moment::Removed) << 1;
    }

    void runEndsDuringACopy()
    {
        QFETCH(int, moment);
        QFETCH(int, delivered);
        ParentCopyLetter letter;
        letter.childName = "Anna";
        letter.childAddress = "anna@vimlo.test";
        letter.parentAddress = "carl@vimlo.test";
        letter.headerBlock = "From: bjorn@vimlo.test\r\nSubject: Hunden min";
        letter.heldHeaders = "From: bjorn@vimlo.test\r\nSubject: Hunden min\r\n";
        letter.body = "VIMLO: hund \r\n";
        CEmail* copy = m_stores->parentCopies.Add(7, "anna@vimlo.test", "carl@vimlo.test", 1700000000,
                                                  BuildParentCopy(letter, "copy-test-1"));
        copy->SetRead(true); // its letter was saved
        m_stores->parentCopies.Save();
        Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        {
            COutboxRetry retry(*m_stores);
            QSignalSpy rounds(&retry, &COutboxRetry::RoundEnded);
            retry.SetStopAt(static_cast<COutboxRetry::Moment>(moment));
            retry.Start();
            QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= 1, 30000);
            QVERIFY(retry.IsStopped());
        }
        Restart();
        Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        RetryRound();
        QCOMPARE(CopiesOnDisk(), 0);
        const QStringList copies = Mail("carl", delivered);
        QCOMPARE(copies.size(), delivered);
        QCOMPARE(MailAfterAWhile("carl"), delivered);
        for (const QString& file : copies)
        {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY(in.readAll().contains("\nMessage-ID: <copy-test-1.vimlo@vimlo.test>\n"));
        }
    }
};

QTEST_GUILESS_MAIN(ParentCopyTest)
#include "ParentCopyTest.moc"
