// The letters that wait in the outbox go when the server can be reached, in
// order and once each, against scripted SMTP peers: across a restart, after
// refused connections, and when the run ends at each moment of a try (the
// stores then reloaded from disk, as the next start does). The store files
// stay byte for byte as they were.

#include "app/OutboxRetry.h"
#include "ScriptedServer.h"
#include "common/SmtpScript.h"
#include "model/Stores.h"
#include "platform/net/TcpSocket.h"
#include "platform/settings/PlainMailList.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace
{

// Where the retry's connections go: each to the next peer of the list,
// whatever server the letter names; with no peer left, to a port nobody
// listens on. Notes when a message's final dot went.
struct Peers
{
    std::mutex mutex;
    std::vector<unsigned> ports;
    std::size_t next = 0;
    std::atomic<int> connections{0};
    std::atomic<bool> dataSent{false};

    unsigned NextPort()
    {
        std::lock_guard lock(mutex);
        ++connections;
        return next < ports.size() ? ports[next++] : UnusedPort();
    }
};

class PeerSocket : public platform::StreamSocket
{
  public:
    explicit PeerSocket(std::shared_ptr<Peers> peers) : m_peers(std::move(peers)) {}
    bool Connect(const std::string&, unsigned) override
    {
        return m_inner.Connect("127.0.0.1", m_peers->NextPort());
    }
    bool SendAll(std::string_view data) override
    {
        m_sent += data;
        if (m_sent.size() > 5)
            m_sent.erase(0, m_sent.size() - 5);
        const bool sent = m_inner.SendAll(data);
        if (m_sent == "\r\n.\r\n")
            m_peers->dataSent = true;
        return sent;
    }
    long Receive(char* buffer, std::size_t capacity) override { return m_inner.Receive(buffer, capacity); }
    void Close() override { m_inner.Close(); }
    void BeginOperation() override { m_inner.BeginOperation(); }
    void SetStopToken(const platform::StopToken& stop) override { m_inner.SetStopToken(stop); }
    platform::NetError LastFailure() const override { return m_inner.LastFailure(); }

  private:
    std::shared_ptr<Peers> m_peers;
    platform::TcpSocket m_inner{5s};
    std::string m_sent;
};

// Anna's letter with `line` as the client sends it, with the Message-ID that
// `unique` makes, up to the final dot. Bjørn gets the line alone (see
// initTestCase), so the rows are the message's lines one for one.
QStringList LetterUpToTheDot(const QString& line, const QString& unique)
{
    QStringList rows = SmtpData({line});
    const qsizetype subject = rows.indexOf("C: Subject: Vimlo mail") + 1;
    const QStringList mime{"C: MIME-Version: 1.0", "C: Content-Type: text/plain; charset=windows-1252",
                           "C: Content-Transfer-Encoding: 7bit",
                           "C: Message-ID: <" + unique + ".vimlo@vimlo.test>"};
    return SmtpGreetingAndEhlo() + SmtpEnvelope() + rows.mid(0, subject) + mime + rows.mid(subject);
}

QStringList LetterTaken(const QString& line, const QString& unique)
{
    return LetterUpToTheDot(line, unique) + SmtpQueuedAndQuit();
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class OutboxRetryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<COutboxRetry> m_retry;
    std::shared_ptr<Peers> m_peers;
    std::unique_ptr<QSignalSpy> m_rounds;

    QString Path(const char* name) const { return m_dir->filePath(name); }

    // The stores as a start finds them on disk, and a retry over them.
    void Restart()
    {
        m_rounds.reset();
        m_retry.reset();
        m_stores = std::make_unique<CStores>();
        m_stores->users.SetFileName(Path("userlist.vimlo").toStdString());
        m_stores->mailbox.SetFileName(Path("emails.vimlo").toStdString());
        m_stores->users.Load();
        m_stores->outbox.Load();
        m_stores->sent.Load();
        m_stores->adultMessages.Load();
        m_peers = std::make_shared<Peers>();
        m_retry = std::make_unique<COutboxRetry>(*m_stores);
        m_retry->SetSocketFactory([peers = m_peers] { return std::make_unique<PeerSocket>(peers); });
        m_rounds = std::make_unique<QSignalSpy>(m_retry.get(), &COutboxRetry::RoundEnded);
    }

    // Anna's letters to Bjørn, waiting on disk as a failed send leaves them.
    QStringList Wait(const QStringList& lines)
    {
        QStringList uniques;
        for (const QString& line : lines)
        {
            const QString unique = QStringLiteral("outbox-test-%1").arg(uniques.size() + 1);
            m_stores->outbox.Add("anna@vimlo.test", "bjorn@vimlo.test", line.toStdString(), 1700000000,
                                 unique.toStdString());
            uniques << unique;
        }
        m_stores->outbox.Save();
        return uniques;
    }

    // Waits until `rounds` rounds have ended, and no more.
    bool RoundEnds(int rounds)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_rounds->count() < rounds && clock.elapsed() < 20000)
            QTest::qWait(10);
        return m_rounds->count() == rounds;
    }

    int LettersOnDisk() const
    {
        CStores reloaded;
        reloaded.mailbox.SetFileName(Path("emails.vimlo").toStdString());
        reloaded.outbox.Load();
        return reloaded.outbox.GetCount();
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        platform::SavePlainMailList(platform::PlainMailListPath(), {"bjorn@vimlo.test"});
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        {
            CStores stores;
            stores.users.SetFileName(Path("userlist.vimlo").toStdString());
            for (const char* login : {"anna", "bjorn"})
            {
                auto user = std::make_unique<CUser>();
                user->SetName(login);
                user->SetEmail(login + std::string("@vimlo.test"));
                user->SetLocal(true, 0);
                user->SetSmtpServer("127.0.0.1:1"); // the peers' socket goes elsewhere
                stores.users.Add(std::move(user));
            }
            stores.users.Save();
        }
        Restart();
    }

    void cleanup()
    {
        m_rounds.reset();
        m_retry.reset();
        m_stores.reset();
        m_dir.reset();
    }

    // Written in one run, sent in the next: the same Message-ID the letter
    // was kept with, once, and the outbox is empty on disk.
    void waitsAcrossARestartAndGoesOnce()
    {
        const QStringList uniques = Wait({"VIMLO: bjarne anna "});
        Restart();
        QCOMPARE(m_stores->outbox.GetCount(), 1);
        ScriptedServer server(LetterTaken("VIMLO: bjarne anna ", uniques[0]));
        m_peers->ports = {server.Port()};
        m_retry->Start();
        QVERIFY(RoundEnds(1));
        QCOMPARE(server.Finish(), QStringList());
        QCOMPARE(m_stores->outbox.GetCount(), 0);
        QCOMPARE(LettersOnDisk(), 0);
        QCOMPARE(m_stores->adultMessages.GetCount(), 0);
        // Nothing is left to send: the next round connects nowhere.
        m_retry->SendNow();
        QVERIFY(RoundEnds(2));
        QCOMPARE(m_peers->connections.load(), 1);
    }

    // Refused while the server is away, round after round; the adult is told
    // once; then the three letters go in the order they were written, and
    // the store files are as they were.
    void refusedThenSentInOrder()
    {
        const QStringList lines{"VIMLO: anna ", "VIMLO: bjarne ", "VIMLO: anna bjarne "};
        const QStringList uniques = Wait(lines);
        const QByteArray users = FileBytes(Path("userlist.vimlo"));
        const QStringList files = QDir(m_dir->path()).entryList({"*.vimlo"}, QDir::Files);

        m_retry->SetInterval(50ms);
        m_retry->Start();
        QVERIFY(RoundEnds(1));
        QTRY_VERIFY_WITH_TIMEOUT(m_rounds->count() >= 3, 20000);
        QCOMPARE(m_stores->outbox.GetCount(), 3);
        QCOMPARE(LettersOnDisk(), 3);
        QCOMPARE(m_stores->adultMessages.GetCount(), 1);
        const std::string told = m_stores->adultMessages.GetAt(0).text;
        QVERIFY2(told.rfind(
                     "Beklager, klarte ikke \xe5 sende eposten. Sjekk om du er koblet opp til Internett\n\n("
                     "Unable to connect to server)",
                     0) == 0,
                 told.c_str());
        QVERIFY(OutboxTryBegun(*m_stores->outbox.GetAt(0)));
        QVERIFY(!OutboxTryBegun(*m_stores->outbox.GetAt(1)));

        m_retry->Stop();
        std::vector<std::unique_ptr<ScriptedServer>> servers;
        for (int i = 0; i < lines.size(); ++i)
        {
            servers.push_back(std::make_unique<ScriptedServer>(LetterTaken(lines[i], uniques[i])));
            m_peers->ports.push_back(servers.back()->Port());
        }
        m_peers->next = 0;
        const int before = static_cast<int>(m_rounds->count());
        m_retry->SetInterval(10min);
        m_retry->Start();
        QVERIFY(RoundEnds(before + 1));
        for (auto& server : servers)
            QCOMPARE(server->Finish(), QStringList());
        QCOMPARE(m_stores->outbox.GetCount(), 0);
        QCOMPARE(LettersOnDisk(), 0);
        QCOMPARE(m_stores->adultMessages.GetCount(), 1);
        QCOMPARE(FileBytes(Path("userlist.vimlo")), users);
        QCOMPARE(QDir(m_dir->path()).entryList({"*.vimlo"}, QDir::Files), files);
    }

    // The run ends at a moment of a try; the next start sends what the
    // outbox on disk still holds. No moment loses the letter; only an end
    // between the server's 250 and the outbox's save sends it twice, both
    // times with the same Message-ID (which the peers check). Whatever the
    // moment, the letters sent on disk hold it once in the end.
    void runEndsDuringATry_data()
    {
        QTest::addColumn<int>("moment");        // COutboxRetry::Moment, or -1: while the server is silent
        QTest::addColumn<bool>("serverTakes");  // the first try's server says 250
        QTest::addColumn<int>("lettersLeft");   // what the next start finds
        QTest::addColumn<int>("timesAccepted"); // 250s in both runs together
        QTest::newRow("try recorded, nothing sent")
            << int(COutboxRetry::Moment::TryRecorded) << false << 1 << 1;
        QTest::newRow("data sent, no reply yet") << -1 << false << 1 << 1;
        QTest::newRow("250 received, outbox not saved")
            << int(COutboxRetry::Moment::Accepted) << true << 1 << 2;
        QTest::newRow("250 received, kept among the letters sent, outbox not saved")
            << int(COutboxRetry::Moment::Kept) << true << 1 << 2;
        QTest::newRow("outbox saved") << int(COutboxRetry::Moment::Removed) << true << 0 << 1;
    }

    void runEndsDuringATry()
    {
        QFETCH(int, moment);
        QFETCH(bool, serverTakes);
        QFETCH(int, lettersLeft);
        QFETCH(int, timesAccepted);
        const QString line = "VIMLO: bjarne anna ";
        const QStringList uniques = Wait({line});
        const QByteArray users = FileBytes(Path("userlist.vimlo"));

        std::unique_ptr<ScriptedServer> first;
        if (moment != int(COutboxRetry::Moment::TryRecorded))
        {
            // "Q:": whatever the client says after the reply (QUIT) is no fault.
            first = std::make_unique<ScriptedServer>(
                LetterUpToTheDot(line, uniques[0]) +
                (serverTakes ? QStringList{"S: 250 2.0.0 Ok: queued", "Q:"} : QStringList{"W:"}));
            m_peers->ports = {first->Port()};
        }
        if (moment >= 0)
            m_retry->SetStopAt(static_cast<COutboxRetry::Moment>(moment));
        m_retry->Start();
        if (moment >= 0)
        {
            QVERIFY(RoundEnds(1));
        }
        else
        {
            QTRY_VERIFY_WITH_TIMEOUT(m_peers->dataSent.load(), 20000);
            m_retry->Stop();
        }
        QVERIFY(m_retry->IsStopped());
        QVERIFY(!m_retry->IsSending());
        if (first)
            QCOMPARE(first->Finish(), QStringList());
        QCOMPARE(m_peers->connections.load(), first ? 1 : 0);

        Restart();
        QCOMPARE(m_stores->outbox.GetCount(), lettersLeft);
        if (lettersLeft > 0)
        {
            QVERIFY(OutboxTryBegun(*m_stores->outbox.GetAt(0)));
            QCOMPARE(QString::fromStdString(OutboxUniqueText(*m_stores->outbox.GetAt(0))), uniques[0]);
        }
        std::unique_ptr<ScriptedServer> second;
        if (lettersLeft > 0)
        {
            second = std::make_unique<ScriptedServer>(LetterTaken(line, uniques[0]));
            m_peers->ports = {second->Port()};
        }
        m_retry->Start();
        QVERIFY(RoundEnds(1));
        if (second)
            QCOMPARE(second->Finish(), QStringList());
        QCOMPARE(m_peers->connections.load(), lettersLeft > 0 ? 1 : 0);
        QCOMPARE((serverTakes ? 1 : 0) + (second ? 1 : 0), timesAccepted);
        QCOMPARE(m_stores->outbox.GetCount(), 0);
        QCOMPARE(LettersOnDisk(), 0);
        QCOMPARE(m_stores->adultMessages.GetCount(), 0);
        QCOMPARE(FileBytes(Path("userlist.vimlo")), users);

        Restart();
        QCOMPARE(m_stores->sent.GetCount(), 1);
        const CEmail& kept = *m_stores->sent.GetAt(0);
        QCOMPARE(QString::fromStdString(kept.GetPath()), uniques[0]);
        QCOMPARE(QString::fromStdString(kept.GetBody()), line);
        QCOMPARE(kept.GetFrom(), std::string("anna@vimlo.test"));
        QCOMPARE(kept.GetTo(), std::string("bjorn@vimlo.test"));
    }
};

QTEST_GUILESS_MAIN(OutboxRetryTest)
#include "OutboxRetryTest.moc"
