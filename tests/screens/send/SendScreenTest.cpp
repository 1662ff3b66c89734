// The send screen in the real main window against scripted SMTP peers and a
// port where nothing listens: what the child sees and hears for each server
// behaviour, a server that keeps the child waiting, message boxes that open
// while the envelope goes on, and the program ending in the middle of a send.

#include "ScriptedServer.h"
#include "WritingPath.h"
#include "common/Baseline.h"
#include "common/SmtpScript.h"
#include "common/TricklePeer.h"

#include "mail/MailProviders.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Text.h"
#include "platform/net/TcpSocket.h"
#include "platform/settings/PlainMailList.h"
#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace
{

// Holds the client back from reading the server's answer to the message data
// until the test opens it, or until its own time limit runs out.
class Gate
{
  public:
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_bOpen = true;
        m_changed.notify_all();
    }
    bool Wait(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        m_bHolding = true;
        const bool opened = m_changed.wait_for(lock, limit, [this] { return m_bOpen; });
        m_bHolding = false;
        return opened;
    }
    bool IsHolding()
    {
        std::lock_guard lock(m_mutex);
        return m_bHolding;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bOpen = false;
    bool m_bHolding = false;
};

class GateSocket : public platform::StreamSocket
{
  public:
    GateSocket(std::shared_ptr<Gate> gate, std::chrono::milliseconds holdLimit)
        : m_gate(std::move(gate)), m_holdLimit(holdLimit)
    {
    }
    bool Connect(const std::string& host, unsigned port) override { return m_inner.Connect(host, port); }
    bool SendAll(std::string_view data) override
    {
        m_sent += data;
        if (m_sent.size() > 5)
            m_sent.erase(0, m_sent.size() - 5);
        if (m_sent == "\r\n.\r\n")
            m_bHoldNext = true;
        return m_inner.SendAll(data);
    }
    long Receive(char* buffer, std::size_t capacity) override
    {
        if (m_bHoldNext)
        {
            m_bHoldNext = false;
            if (!m_gate->Wait(m_holdLimit))
                return -1;
        }
        return m_inner.Receive(buffer, capacity);
    }
    void Close() override { m_inner.Close(); }
    platform::NetError LastFailure() const override { return m_inner.LastFailure(); }

  private:
    platform::TcpSocket m_inner{5s};
    std::shared_ptr<Gate> m_gate;
    std::chrono::milliseconds m_holdLimit;
    std::string m_sent; // the last bytes sent
    bool m_bHoldNext = false;
};

platform::SocketFactory GateSockets(std::shared_ptr<Gate> gate, std::chrono::milliseconds holdLimit)
{
    return [gate, holdLimit] { return std::make_unique<GateSocket>(gate, holdLimit); };
}

// A plain server without extensions: no TLS, and no 8-bit text.
QStringList Greeting()
{
    return SmtpGreetingAndEhlo();
}

// Anna's message to Bjørn with the symbol line, up to the final dot. Bjørn is
// on the plain-mail list (see initTestCase): the line goes alone, so that the
// rows are the message's lines one for one.
QStringList MessageData()
{
    QStringList rows = SmtpData({"VIMLO: bjarne anna "});
    const qsizetype subject = rows.indexOf("C: Subject: Vimlo mail") + 1;
    const QStringList mime{"C: MIME-Version: 1.0", "C: Content-Type: text/plain; charset=windows-1252",
                           "C: Content-Transfer-Encoding: 7bit", "C: Message-ID: <*"};
    return SmtpEnvelope() + rows.mid(0, subject) + mime + rows.mid(subject);
}

// Bjarne in the first place, Anna in the second.
const QList<QPair<int, int>> kTwoSymbols = {{1, 0}, {0, 1}};

// The one box a failed send shows: the Norwegian message, the client's reason in brackets.
QByteArray Told(const QByteArray& reason)
{
    return kFailureText + "\n\n(" + reason + ")";
}

// The box for a port nobody listens on: the same, with the advice after it
// (MailProviders.h), which names the server and its port.
QByteArray ToldUnreachable(const std::string& server)
{
    const std::string advice = MailSetupAdvice(
        MailTask::Send, {MailErrorKind::Connect, "Unable to connect to server", platform::NetError::Refused},
        server, {});
    return Told("Unable to connect to server") + "\n\n" + QByteArray::fromStdString(advice);
}

} // namespace

class SendScreenTest : public QObject
{
    Q_OBJECT

    WritingPath m_path;
    QTemporaryDir m_config;

    void Start(platform::SocketFactory sockets = {}, const std::string& server = "",
               platform::SocketLimits limits = {})
    {
        QVERIFY(m_path.Open("vimlo.test"));
        m_path.Anna()->SetSmtpServer(server);
        m_path.Send()->SetTickInterval(0ms);
        m_path.Send()->SetSocketLimits(limits);
        if (sockets)
            m_path.Send()->SetSocketFactory(std::move(sockets));
        QVERIFY(m_path.WriteAndSend(kTwoSymbols));
        QVERIFY(!m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled());
        QVERIFY(!m_path.Dialog().findChild<CPictureButton*>("back")->isEnabled());
        QVERIFY(m_path.Send()->IsAnimating());
    }

    void CheckNavigation()
    {
        QString why;
        // A letter the server took is out of the outbox.
        QVERIFY2(NavigationKeptOff(m_path.Changes(), why, m_path.Stores().outbox.GetCount() == 0),
                 qPrintable(why));
    }

    // After a failure: no box for the child; the adult's list holds `told`;
    // the letter waits in the outbox, in memory and on disk, with the line
    // and the addresses, and with the Message-ID's text the try went with.
    void CheckKeptForLater(const QList<QByteArray>& told)
    {
        QCOMPARE(m_path.messages, QList<QByteArray>());
        QCOMPARE(m_path.AdultTexts(), told);
        QCOMPARE(m_path.Stores().outbox.GetCount(), 1);
        const CEmail& letter = *m_path.Stores().outbox.GetAt(0);
        QCOMPARE(letter.GetFrom(), std::string("anna@vimlo.test"));
        QCOMPARE(letter.GetTo(), std::string("bjorn@vimlo.test"));
        QCOMPARE(letter.GetBody(), std::string("VIMLO: bjarne anna "));
        QVERIFY(!OutboxUniqueText(letter).empty());
        CStores reloaded;
        reloaded.mailbox.SetFileName(m_path.Folder().toStdString() + "/emails.vimlo");
        reloaded.outbox.Load();
        reloaded.adultMessages.Load();
        QCOMPARE(reloaded.outbox.GetCount(), 1);
        QCOMPARE(reloaded.outbox.GetAt(0)->GetBody(), letter.GetBody());
        QCOMPARE(OutboxUniqueText(*reloaded.outbox.GetAt(0)), OutboxUniqueText(letter));
        QCOMPARE(reloaded.adultMessages.GetCount(), told.size());
    }

    // After a send the server took: the letter is kept among those sent, in
    // memory and on disk, once, with the line, the addresses and the text of
    // its Message-ID.
    void CheckKeptAsSent()
    {
        CStores reloaded;
        reloaded.mailbox.SetFileName(m_path.Folder().toStdString() + "/emails.vimlo");
        reloaded.sent.Load();
        for (const CSentMail* sent : {&m_path.Stores().sent, &reloaded.sent})
        {
            QCOMPARE(sent->GetCount(), 1);
            const CEmail& letter = *sent->GetAt(0);
            QCOMPARE(letter.GetFrom(), std::string("anna@vimlo.test"));
            QCOMPARE(letter.GetTo(), std::string("bjorn@vimlo.test"));
            QCOMPARE(letter.GetBody(), std::string("VIMLO: bjarne anna "));
            QVERIFY(!letter.GetPath().empty());
        }
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_path.MakeFolder());
        // A configuration folder of the test's own, where Bjørn gets the line alone.
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        platform::SavePlainMailList(platform::PlainMailListPath(), {"bjorn@vimlo.test"});
    }
    void cleanup()
    {
        m_path.Close();
        m_path.showBox = nullptr;
    }

    void scriptedServer_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QByteArray>("error"); // the mail client's reason when not delivered

        QTest::newRow("quit answered 221")
            << Greeting() + MessageData() +
                   QStringList{"S: 250 2.0.0 Ok: queued", "C: QUIT", "S: 221 2.0.0 Bye"}
            << true << QByteArray();
        // Delivered is delivered: the child must not be told to send it again.
        QTest::newRow("quit answered 250")
            << Greeting() + MessageData() + QStringList{"S: 250 2.0.0 Ok: queued", "C: QUIT", "S: 250 odd"}
            << true << QByteArray();
        QTest::newRow("quit answered by hanging up")
            << Greeting() + MessageData() + QStringList{"S: 250 2.0.0 Ok: queued", "C: QUIT", "X:"} << true
            << QByteArray();
        QTest::newRow("message refused")
            << Greeting() + MessageData() +
                   QStringList{"S: 554 5.7.1 Rejected", "C: QUIT", "S: 221 2.0.0 Bye"}
            << false << QByteArray("554:SMTP server error");
        QTest::newRow("greeting refused")
            << QStringList{"S: 554 go away", "X:"} << false << QByteArray("Server didn't respond.");
        QTest::newRow("sender refused") << Greeting() + QStringList{"C: MAIL From: <anna@vimlo.test>",
                                                                    "S: 553 no", "C: QUIT", "S: 221 Bye"}
                                        << false << QByteArray("553:SMTP server error");
    }

    void scriptedServer()
    {
        QFETCH(QStringList, script);
        QFETCH(bool, delivered);
        QFETCH(QByteArray, error);
        ScriptedServer server(script);
        Start({}, "127.0.0.1:" + std::to_string(server.Port()));

        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 15000);
        QCOMPARE(server.Finish(), QStringList());
        CheckNavigation();
        QVERIFY(!m_path.Send()->IsAnimating());
        if (delivered)
        {
            QCOMPARE(m_path.messages, QList<QByteArray>());
            QCOMPARE(m_path.AdultTexts(), QList<QByteArray>());
            QCOMPARE(m_path.Stores().outbox.GetCount(), 0);
            CheckKeptAsSent();
        }
        else
        {
            // The Norwegian message with the client's reason in it goes to
            // the adult; the letter waits.
            CheckKeptForLater({Told(error)});
            QCOMPARE(m_path.Stores().sent.GetCount(), 0);
        }
        // The page turn, then the sending sound once the server has greeted.
        QStringList sounds{"stop", "play next.wav"};
        if (script.contains("S: 250 mail.vimlo.test"))
            sounds << "stop"
                   << "play send.wav";
        QCOMPARE(m_path.Sounds(), sounds);

        // Next leads to the start screen, either way.
        m_path.Click(m_path.Dialog().findChild<CPictureButton*>("next"));
        QCOMPARE(m_path.Dialog().GetCurrent(), int(screens::Start));
    }

    // Anna's account is IMAP: once the SMTP server has the letter, the very
    // message goes into her sent folder, marked \Seen. A copy the server
    // refuses is told to the adult once; for the child the letter went, and
    // it is not sent again.
    void imapAccountFilesACopy_data()
    {
        QTest::addColumn<QString>("appendReply");
        QTest::addColumn<QList<QByteArray>>("told");

        QTest::newRow("filed") << "OK [APPENDUID 1 1] Append completed" << QList<QByteArray>();
        QTest::newRow("refused") << "NO [OVERQUOTA] Quota exceeded"
                                 << QList<QByteArray>{QByteArray::fromStdString(MailFailureText(
                                        MailTask::SentCopy, {MailErrorKind::Refused,
                                                             "Could not put the message in the folder"}))};
    }

    void imapAccountFilesACopy()
    {
        QFETCH(QString, appendReply);
        QFETCH(QList<QByteArray>, told);

        ScriptedServer smtp(Greeting() + MessageData() + SmtpQueuedAndQuit());
        // The APPEND's literal is the data the SMTP server took, up to its
        // final dot; the command's line end follows it.
        QStringList message = MessageData().mid(SmtpEnvelope().size());
        message.last() = "C: ";
        ScriptedServer imap(QStringList{"S: * OK [CAPABILITY IMAP4rev1] ready",
                                        "C: A1 LOGIN \"anna\" \"anna-pass\"",
                                        "S: A1 OK [CAPABILITY IMAP4rev1] Logged in", "C: A2 LIST \"\" \"*\"",
                                        "S: * LIST (\\Sent) \".\" Sent", "S: A2 OK List completed",
                                        "C: A3 APPEND \"Sent\" (\\Seen) {*", "S: + Ready for literal data"} +
                            message +
                            QStringList{"S: A3 " + appendReply, "C: A4 LOGOUT", "S: * BYE Logging out",
                                        "S: A4 OK Logout completed"});
        QVERIFY(m_path.Open("vimlo.test"));
        m_path.Anna()->SetPop3Server("imaps://127.0.0.1:" + std::to_string(imap.Port()));
        m_path.Anna()->SetPassword("anna-pass");
        m_path.Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(smtp.Port()));
        m_path.Send()->SetTickInterval(0ms);
        m_path.Send()->SetSocketFactory(PretendTlsFactory(0, 5s, nullptr));
        QVERIFY(m_path.WriteAndSend(kTwoSymbols));

        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 15000);
        QCOMPARE(smtp.Finish(), QStringList());
        const QStringList faults = imap.Finish();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        CheckNavigation();
        QCOMPARE(m_path.messages, QList<QByteArray>());
        // The copy's outcome comes once the IMAP conversation is over: it may
        // come after Next, which does not wait for it.
        QTRY_COMPARE_WITH_TIMEOUT(m_path.AdultTexts(), told, 15000);
        QTest::qWait(100);
        QCOMPARE(m_path.AdultTexts(), told);
        QCOMPARE(m_path.Stores().outbox.GetCount(), 0);
        CheckKeptAsSent();
        m_path.Click(m_path.Dialog().findChild<CPictureButton*>("next"));
        QCOMPARE(m_path.Dialog().GetCurrent(), int(screens::Start));
    }

    // A sent folder's server that says nothing keeps no child waiting: Next
    // comes on once the letter went. A copy still under way when the next
    // letter starts is given up, and the adult is told so, once.
    void silentSentFolderKeepsNoChildWaiting()
    {
        ScriptedServer first(Greeting() + MessageData() + SmtpQueuedAndQuit());
        ScriptedServer second(Greeting() + MessageData() + SmtpQueuedAndQuit());
        ScriptedServer imap({"W:"});
        QVERIFY(m_path.Open("vimlo.test"));
        m_path.Anna()->SetPop3Server("imaps://127.0.0.1:" + std::to_string(imap.Port()));
        m_path.Anna()->SetPassword("anna-pass");
        m_path.Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(first.Port()));
        m_path.Send()->SetTickInterval(0ms);
        m_path.Send()->SetSocketFactory(PretendTlsFactory(0, 60s, nullptr));
        QVERIFY(m_path.WriteAndSend(kTwoSymbols));
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 15000);
        QCOMPARE(first.Finish(), QStringList());
        CheckNavigation();
        QCOMPARE(m_path.AdultTexts(), QList<QByteArray>());
        QCOMPARE(m_path.Stores().outbox.GetCount(), 0);
        CheckKeptAsSent();
        m_path.Click(m_path.Dialog().findChild<CPictureButton*>("next"));
        QCOMPARE(m_path.Dialog().GetCurrent(), int(screens::Start));

        // The next letter goes from a POP3 account: no copy is wanted.
        m_path.Anna()->SetPop3Server("");
        m_path.Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(second.Port()));
        QVERIFY(m_path.WriteAndSend(kTwoSymbols));
        const QList<QByteArray> told{QByteArray::fromStdString(MailFailureText(
            MailTask::SentCopy, {MailErrorKind::Socket, "Server too slow to take the copy"}))};
        QCOMPARE(m_path.AdultTexts(), told);
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 15000);
        QCOMPARE(second.Finish(), QStringList());
        QCOMPARE(imap.Finish(), QStringList());
        QVERIFY(!m_path.Send()->IsSending());
        QCOMPARE(m_path.AdultTexts(), told);
        QCOMPARE(m_path.Stores().sent.GetCount(), 2);
    }

    // A port nobody listens on: the server's words, the Norwegian message
    // and the advice go to the adult's list; the child sees the envelope
    // beside the sender with a clock on it, and Next leads on (Back stays
    // off: the letter waits and goes later).
    void unreachableServer()
    {
        const std::string server = "127.0.0.1:" + std::to_string(UnusedPort());
        Start({}, server);
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 15000);
        CheckKeptForLater({ToldUnreachable(server)});
        QVERIFY(m_path.AdultTexts()[0].contains("Serveren 127.0.0.1 tar ikke imot tilkoblinger p\xe5 port " +
                                                QByteArray::fromStdString(server.substr(10)) + "."));
        QCOMPARE(m_path.Sounds(), (QStringList{"stop", "play next.wav"}));
        CheckNavigation();
        QVERIFY(!m_path.Dialog().findChild<CPictureButton*>("back")->isEnabled());

        const QImage screen = m_path.Send()->grab().toImage();
        const QString out = qEnvironmentVariable("VIMLO_SCREENSHOT_DIR");
        if (!out.isEmpty())
            QVERIFY(m_path.Dialog().grab().save(out + "/send-failed.png"));
        const QImage envelope = platform::LoadResourceBitmap(vimlo::res::kEnvelope);
        const QPoint at(CSendScreen::kEnvelopeStartX, CSendScreen::kEnvelopeTop);
        const int middle = envelope.height() / 2;
        // The envelope whole below the clock's half; the clock on its top
        // right corner: a white face, a blue rim and the hands' blue hub.
        const QColor frame(33, 81, 140);
        for (int x = 0; x < envelope.width() - CSendScreen::kClockSize / 2 - 1; ++x)
        {
            for (int y : {middle, envelope.height() - 2})
                QCOMPARE(screen.pixelColor(at + QPoint(x, y)), envelope.pixelColor(x, y));
        }
        const QPoint corner = at + QPoint(envelope.width() - 1, 0);
        QCOMPARE(screen.pixelColor(corner), frame);
        QCOMPARE(screen.pixelColor(corner + QPoint(-12, 12)), QColor(Qt::white));
        QCOMPARE(screen.pixelColor(corner + QPoint(0, 12)), QColor(Qt::white));
        int rim = 0;
        for (int x = corner.x() - CSendScreen::kClockSize / 2; x < corner.x() - CSendScreen::kClockSize / 4;
             ++x)
            rim += screen.pixelColor(x, corner.y()) == frame ? 1 : 0;
        QVERIFY2(rim >= 2, qPrintable(QString::number(rim)));
        const QColor blue(73, 121, 180);
        for (int x = DialogRect(42, 83, 157, 144).right() + 5; x < DialogRect(480, 83, 157, 144).left() - 5;
             ++x)
        {
            if (x < at.x() || x >= at.x() + envelope.width() + CSendScreen::kClockSize / 2)
                QCOMPARE(screen.pixelColor(x, at.y() + middle), blue);
        }

        m_path.Click(m_path.Dialog().findChild<CPictureButton*>("next"));
        QCOMPARE(m_path.Dialog().GetCurrent(), int(screens::Start));
    }

    // A port that refuses, with the envelope at the pace the child sees: the
    // clock comes at once, not after the envelope's passes.
    void refusedPortIsShownAtOnce()
    {
        QVERIFY(m_path.Open("vimlo.test"));
        m_path.Anna()->SetSmtpServer("127.0.0.1:" + std::to_string(UnusedPort()));
        m_path.Send()->SetTickInterval(15ms);
        QVERIFY(m_path.WriteAndSend(kTwoSymbols));
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 15000);
        QVERIFY(!m_path.Send()->IsAnimating());
        // How far the envelope flew before it stopped is how long the child waited.
        QCOMPARE(m_path.Send()->GetPasses(), 0);
        const int steps =
            (m_path.Send()->GetEnvelopeX() - CSendScreen::kEnvelopeStartX) / CEnvelopeFlight::kStep;
        const int shown = steps * 15;
        qInfo("a refused port shown on the send screen after %d steps of the envelope, %d ms", steps, shown);
        QCOMPARE(m_path.messages, QList<QByteArray>());
        QCOMPARE(m_path.AdultTexts().size(), 1);
        QCOMPARE(m_path.Stores().outbox.GetCount(), 1);
        // A safety net only: the figure is printed above.
        QVERIFY2(shown < 1000, qPrintable(QString::number(shown)));
    }

    // A server that takes its time over the message: the envelope keeps
    // passing, and nothing is told until the thread knows the outcome.
    void slowServer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<QByteArray>>("told");
        QTest::newRow("accepted at last") << "S: 250 2.0.0 Ok: queued" << QList<QByteArray>();
        QTest::newRow("refused at last")
            << "S: 451 4.3.0 Try again later" << QList<QByteArray>{Told("451:SMTP server error")};
    }

    void slowServer()
    {
        QFETCH(QString, answer);
        QFETCH(QList<QByteArray>, told);
        ScriptedServer server(Greeting() + MessageData() + QStringList{answer, "C: QUIT", "S: 221 Bye"});
        auto gate = std::make_shared<Gate>();
        Start(GateSockets(gate, 30s), "127.0.0.1:" + std::to_string(server.Port()));

        QTRY_VERIFY_WITH_TIMEOUT(gate->IsHolding(), 10000);
        const int passes = m_path.Send()->GetPasses();
        // More passes than the four the envelope once made before a failure was told.
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Send()->GetPasses() >= passes + 6, 20000);
        QCOMPARE(m_path.messages, QList<QByteArray>());
        QVERIFY(m_path.Send()->IsAnimating());
        QVERIFY(!m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled());

        gate->Open();
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 15000);
        QCOMPARE(server.Finish(), QStringList());
        QCOMPARE(m_path.messages, QList<QByteArray>());
        QCOMPARE(m_path.AdultTexts(), told);
        QCOMPARE(m_path.Stores().outbox.GetCount(), told.size());
        CheckNavigation();
    }

    // Boxes are real windows here: a failure opens none for the child, not
    // even while the envelope passes; the adult's list has the text.
    void noBoxTellsTheChild()
    {
        int boxes = 0;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this,
                [&]
                {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    {
                        ++boxes;
                        box->button(QMessageBox::Ok)->click();
                    }
                });
        poll.start();
        m_path.showBox = [](const QByteArray& text)
        { platform::Tell(nullptr, platform::FromCp1252(text.toStdString())); };

        const std::string server = "127.0.0.1:" + std::to_string(UnusedPort());
        Start({}, server);
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 15000);
        poll.stop();
        QCOMPARE(boxes, 0);
        CheckKeptForLater({ToldUnreachable(server)});
        CheckNavigation();
    }

    // The program ends while the thread waits for the server's answer: the
    // window goes without a crash, the thread says nothing more to anyone
    // (no QUIT either: the peer would count that as a fault), and the store
    // files are as they were.
    void endingTheProgramDuringASend()
    {
        ScriptedServer server(Greeting() + MessageData());
        auto gate = std::make_shared<Gate>();
        Start(GateSockets(gate, 4s), "127.0.0.1:" + std::to_string(server.Port()));
        QTRY_VERIFY_WITH_TIMEOUT(gate->IsHolding(), 10000);

        QFile users(m_path.Folder() + "/userlist.vimlo");
        QVERIFY(users.open(QIODevice::ReadOnly));
        const QByteArray before = users.readAll();
        users.close();
        const QStringList storesBefore = QDir(m_path.Folder()).entryList({"*.vimlo"}, QDir::Files);

        m_path.Dialog().Quit();
        m_path.Close(); // waits for the thread's step, which its time limit ends
        QCOMPARE(server.Finish(), QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(m_path.messages, QList<QByteArray>());
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), before);
        QCOMPARE(QDir(m_path.Folder()).entryList({"*.vimlo"}, QDir::Files), storesBefore);
    }

    // A server that takes the message and answers it a byte every two
    // seconds (each byte keeps the step alive): ending the program stops the
    // thread at once, without a QUIT; left alone, the send ends at the
    // operation limit (made small here) with the one box of a failed send.
    void serverTricklesItsAnswerToTheMessage_data()
    {
        QTest::addColumn<bool>("programEnds");
        QTest::newRow("the program ends") << true;
        QTest::newRow("the operation limit passes") << false;
    }

    void serverTricklesItsAnswerToTheMessage()
    {
        QFETCH(bool, programEnds);
        TricklePeer peer({{"", "220 mail.vimlo.test ESMTP\r\n"},
                          {"EHLO", "250 mail.vimlo.test\r\n"},
                          {"MAIL", "250 2.1.0 Ok\r\n"},
                          {"RCPT", "250 2.1.5 Ok\r\n"},
                          {"DATA", "354 End data with <CR><LF>.<CR><LF>\r\n"},
                          {".", ""}},
                         "250 2.0.0 Ok: queued\r\n", 2s);
        platform::SocketLimits limits;
        if (!programEnds)
            limits.operation = 4s; // the step limit stays at its minute
        Start({}, "127.0.0.1:" + std::to_string(peer.Port()), limits);
        QTRY_VERIFY_WITH_TIMEOUT(peer.IsHolding(), 10000);
        QElapsedTimer clock;
        clock.start();
        if (programEnds)
        {
            m_path.Dialog().Quit();
            m_path.Close(); // joins the thread
            QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
            QTRY_VERIFY_WITH_TIMEOUT(peer.HungUp(), 5000);
            const std::vector<std::string> lines = peer.ClientLines();
            QVERIFY(std::find(lines.begin(), lines.end(), "QUIT") == lines.end());
            QCoreApplication::processEvents();
            QCOMPARE(m_path.messages, QList<QByteArray>());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(peer.BytesTrickled() >= 1);
        QCOMPARE(m_path.messages, QList<QByteArray>());
        QCOMPARE(m_path.AdultTexts().size(), 1);
        QVERIFY2(m_path.AdultTexts()[0].startsWith(kFailureText), m_path.AdultTexts()[0].constData());
        QCOMPARE(m_path.Stores().outbox.GetCount(), 1);
        CheckNavigation();
    }

    // The screen as the child sees it, while the envelope is on its way:
    // both pictures in their frames, the names on the blue below them, and one
    // whole envelope on its row with no trail behind it.
    void looksAsDrawn()
    {
        auto gate = std::make_shared<Gate>();
        ScriptedServer server(Greeting() + MessageData() +
                              QStringList{"S: 250 2.0.0 Ok: queued", "C: QUIT", "S: 221 Bye"});
        Start(GateSockets(gate, 30s), "127.0.0.1:" + std::to_string(server.Port()));
        QTRY_VERIFY_WITH_TIMEOUT(gate->IsHolding(), 10000);
        QTRY_VERIFY(m_path.Send()->GetPasses() >= 1 && m_path.Send()->GetEnvelopeX() > 450);

        const QImage screen = m_path.Send()->grab().toImage();
        const QString out = qEnvironmentVariable("VIMLO_SCREENSHOT_DIR");
        if (!out.isEmpty())
            QVERIFY(m_path.Dialog().grab().save(out + "/send-screen.png"));

        const QColor blue(73, 121, 180);
        const QColor frame(33, 81, 140);
        const QRect sender = DialogRect(42, 83, 157, 144);
        const QRect recipient = DialogRect(480, 83, 157, 144);
        QCOMPARE(screen.pixelColor(sender.left() + 10, sender.top() + 10), QColor(240, 150, 40)); // Anna
        QCOMPARE(screen.pixelColor(recipient.center()), QColor(128, 128, 128)); // unknown.bmp
        for (const QRect& place : {sender, recipient})
        {
            // Two lines of the four-pixel frame stay visible around the picture.
            QCOMPARE(screen.pixelColor(place.left() - 3, place.center().y()), frame);
            QCOMPARE(screen.pixelColor(place.left() - 4, place.center().y()), frame);
            QCOMPARE(screen.pixelColor(place.left() - 5, place.center().y()), blue);
            QCOMPARE(screen.pixelColor(place.right() + 4, place.center().y()), frame);
            QCOMPARE(screen.pixelColor(place.center().x(), place.bottom() + 4), frame);
            // The name lies straight on the blue, 30 pixels below the frame:
            // dark blue letters, no white box behind them.
            const QRect nameArea(place.left() - 4, place.bottom() + 35, place.width(), 40);
            int letters = 0;
            for (int y = nameArea.top(); y <= nameArea.bottom(); ++y)
            {
                for (int x = nameArea.left(); x <= nameArea.right(); ++x)
                {
                    const QColor c = screen.pixelColor(x, y);
                    QVERIFY2(c.lightness() <= blue.lightness(),
                             qPrintable(QString("(%1, %2)").arg(x).arg(y)));
                    letters += c == frame ? 1 : 0;
                }
            }
            QVERIFY(letters > 20);
        }
        // The envelope's row: the envelope's picture once, blue everywhere else.
        const QImage envelope = platform::LoadResourceBitmap(vimlo::res::kEnvelope);
        QCOMPARE(envelope.size(), QSize(100, 59));
        const int row = CSendScreen::kEnvelopeTop + 30;
        int firstInPicture = 0;
        while (envelope.pixelColor(firstInPicture, 30) == blue)
            ++firstInPicture;
        int left = sender.right() + 5;
        while (left < recipient.left() && screen.pixelColor(left, row) == blue)
            ++left;
        left -= firstInPicture;
        QVERIFY(left >= CSendScreen::kEnvelopeStartX && left <= CSendScreen::kEnvelopeLastX);
        for (int x = sender.right() + 5; x < recipient.left() - 5; ++x)
        {
            const QColor expected = x >= left && x < left + 100 ? envelope.pixelColor(x - left, 30) : blue;
            QCOMPARE(screen.pixelColor(x, row), expected);
        }

        gate->Open();
        QTRY_VERIFY_WITH_TIMEOUT(m_path.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 15000);
        // The envelope has gone once the animation ended; the screen looks as stored.
        const QImage after = m_path.Send()->grab().toImage();
        for (int x = sender.right() + 5; x < recipient.left() - 5; ++x)
            QCOMPARE(after.pixelColor(x, row), blue);
        const QString problem =
            CompareWithBaseline(after, QStringLiteral(VIMLO_TEST_DATA "/baseline/send-screen.png"),
                                QCoreApplication::applicationDirPath());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_MAIN(SendScreenTest)
#include "SendScreenTest.moc"
