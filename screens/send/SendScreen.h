#pragma once
// Screen 6: the message goes out. The sender's picture on the left, the
// recipient's on the right, and an envelope that passes from one to the other
// while the send thread talks to the SMTP server. When the thread has
// delivered the message, Next comes on at the end of the envelope's pass and
// leads to the start screen. The letter is in the outbox from the start
// until the server has taken it; as soon as the thread has given up it waits
// there to go later, the envelope stops beside the sender with a clock on
// it, the adult's list of messages gets the Norwegian text with the thread's
// English reason and the advice, and Next comes on.
// A letter the server took is kept among the letters sent; on an IMAP
// account the thread then puts a copy in the account's sent folder, and Next
// does not wait for that (a copy that fails is told to the adult).

#include "mail/SendChannel.h"
#include "mail/WorkerThread.h"
#include "platform/net/Socket.h"
#include "widgets/EnvelopeFlight.h"
#include "widgets/Screen.h"

#include <QFont>
#include <QImage>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPainter;
struct CStores;

class CSendScreen : public CScreen
{
    Q_OBJECT

  public:
    // Where the envelope's left edge starts a pass and the last place it is drawn.
    static constexpr int kEnvelopeStartX = 320;
    static constexpr int kEnvelopeLastX = 600;
    static constexpr int kEnvelopeTop = 200;
    // The clock on the envelope's top right corner once sending has failed.
    static constexpr int kClockSize = 56;

    CSendScreen(CStores& stores, CScreenHost& host, QWidget* parent);
    // Stops sending and waits for the thread's current step (see StopSending).
    ~CSendScreen() override;

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;
    void OnProgress(int code) override;

    // Ends a send under way, as when the program ends: the thread reports
    // nothing more, its socket step under way ends at once (the channel's
    // stop token wakes it), and this joins it. The thread never waits for
    // this thread, so the join cannot lock up.
    void StopSending();

    // For tests: the time between two steps of the envelope (15 ms), how the
    // thread connects (plain TCP when empty), and the time limits of that
    // plain TCP connection.
    void SetTickInterval(std::chrono::milliseconds interval)
    {
        m_tickInterval = interval;
        if (m_flight.IsFlying())
            m_flight.Fly(interval);
    }
    void SetSocketFactory(platform::SocketFactory factory) { m_socketFactory = std::move(factory); }
    void SetSocketLimits(platform::SocketLimits limits) { m_socketLimits = limits; }
    // Called when the letter went: the server is there for the letters that wait.
    void SetDelivered(std::function<void()> delivered) { m_delivered = std::move(delivered); }

    int GetPasses() const { return m_flight.GetPasses(); }
    int GetEnvelopeX() const { return m_flight.GetX(); }
    bool IsAnimating() const { return m_flight.IsFlying(); }
    // Whether the thread is still at work (it has reported neither outcome).
    bool IsSending() const { return m_bSending; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The letter went (once per send): Next may come on.
    void Delivered();
    // Ends the copy for the sent folder that the last send may still be
    // making, and tells the adult that it was not made.
    void GiveUpCopy();
    bool ShouldLand() const;
    void Landed();
    // Where the clock is drawn once sending has failed.
    QRect FailureRect() const;
    void PaintFailure(QPainter& painter);
    void PaintPerson(QPainter& painter, const QRect& place, const QString& name, const QImage& picture);

    CStores& m_stores;
    CEnvelopeFlight m_flight{*this, kEnvelopeStartX, kEnvelopeLastX, kEnvelopeTop};
    bool m_bDone = false;            // the thread delivered the message
    bool m_bFailed = false;          // the thread gave up and its text has been shown
    bool m_bSending = false;         // the thread has not reported its outcome yet
    bool m_bFiling = false;          // the letter went; the thread makes the copy for the sent folder
    bool m_bEnded = false;           // the animation is over and Next is on
    std::optional<QFont> m_nameFont; // made when the screen is first shown
    QImage m_senderPicture;
    QImage m_recipientPicture;
    QString m_strSenderName;
    QString m_strRecipientName;
    MailError m_failure;           // the thread's reason, when it gave up
    std::uint32_t m_nLetterId = 0; // the letter under way, in the outbox until the server has it
    std::function<void()> m_delivered;
    std::string m_strServer; // the SMTP server of the send under way, for the advice on a failure
    std::chrono::milliseconds m_tickInterval{15};
    platform::SocketFactory m_socketFactory;
    platform::SocketLimits m_socketLimits;
    CWorkerThread<CSendChannel> m_sender;
};
