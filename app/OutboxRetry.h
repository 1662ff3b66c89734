#pragma once
// Sends the letters that wait in the outbox: at the start of the run and
// then every few minutes, one at a time in their order, on a worker thread
// with the send worker's contract (mail/WorkerChannel.h). The stores are
// touched on the window thread only.
//
// Each letter goes at least once and, as far as SMTP allows, once:
//  1. before a try the letter is marked as tried and the outbox saved; the
//     letter carries the same Message-ID on every try;
//  2. the server's 250 after the data means it has the letter: it is kept
//     among the letters sent (saved), then taken out and the outbox saved,
//     at once, before QUIT; a letter sent again is kept once, by its unique
//     text. A copy in the account's sent folder comes after QUIT (SentCopy.h);
//     one an earlier try made is found there and not made again;
//  3. a program ended before 2 sends the letter again at its next start.
//     Ended between the server's 250 and the save, the letter goes a second
//     time with the same Message-ID, so that the copy can be told for what it
//     is. No moment loses a letter.
// A letter the server refuses stays, and the adult's list says why (once for
// the same reason in a row); the later letters wait behind it, in order.
//
// Once the outbox is empty, the copies for parents that wait
// (model/ParentCopies.h) go the same way, in order, each taken out and the
// file saved at the server's 250. Each carries its own Message-ID on every
// try. Copies kept just before their letters' save are first settled by
// whether those letters were stored.

#include "mail/SendChannel.h"
#include "mail/WorkerThread.h"
#include "platform/net/Socket.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <string>

struct CStores;

class COutboxRetry : public QObject
{
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kDefaultInterval = std::chrono::minutes(5);

    explicit COutboxRetry(CStores& stores, QObject* parent = nullptr);
    // Ends a try under way (see Stop).
    ~COutboxRetry() override;

    // A round after `firstRound`, then one every interval.
    void Start(std::chrono::milliseconds firstRound = std::chrono::milliseconds(0));
    // A round now, unless one is under way.
    void SendNow();
    // Ends the try under way at once and writes nothing more; the outbox on
    // disk is as it was, as if the program had been ended there.
    void Stop();

    void SetInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds GetInterval() const;
    void SetSocketFactory(platform::SocketFactory factory) { m_socketFactory = std::move(factory); }
    void SetSocketLimits(platform::SocketLimits limits) { m_socketLimits = limits; }

    // The moments at which a test may end the run (Stop), as a killed
    // program would: after the try is recorded, after the server's 250 and
    // before the letter is kept among those sent, after that is saved and
    // before the outbox is, after the outbox is saved.
    enum class Moment
    {
        None,
        TryRecorded,
        Accepted,
        Kept,
        Removed
    };
    void SetStopAt(Moment moment) { m_stopAt = moment; }

    bool IsSending() const { return m_sender.IsRunning(); }
    bool IsStopped() const { return m_bStopped; }

  signals:
    // The outbox or the adult's messages changed (and were saved).
    void Changed();
    // A round is over: the outbox is empty, a letter failed, or it was stopped.
    void RoundEnded();

  private:
    void SendFirst();
    // The first copy for a parent, once no letter waits; false when none is to go.
    bool SendFirstCopy();
    // Takes what the server took out of its list and saves the list.
    void TakeAccepted();
    void OnProgress(std::uint64_t round, int code);
    void Finish();
    bool StopsAt(Moment moment);

    CStores& m_stores;
    QTimer m_timer;
    QTimer m_firstRound; // single shot
    platform::SocketFactory m_socketFactory;
    platform::SocketLimits m_socketLimits;
    Moment m_stopAt = Moment::None;
    bool m_bStopped = false;
    std::uint64_t m_nRound = 0;    // which try a posted code belongs to
    std::uint32_t m_nLetterId = 0; // the letter or the copy under way
    bool m_bCopy = false;          // the one under way is a copy for a parent
    std::string m_strServer;
    CWorkerThread<CSendChannel> m_sender;
};
