#pragma once
// The window thread's half of a fetch, the same for the inbox screen and the
// tests: starts the receive worker with the side files read into its job,
// takes its result when it is handed over, applies and saves it and answers
// the worker, and once the worker has ended writes the side files and gives
// the boxes to show. Every write of the side files happens here, on the
// window thread. Stop ends a fetch in order when the server lets it, and at
// once when it does not.

#include "mail/ReceiveThread.h"
#include "mail/WorkerThread.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CStores;

class CReceiveWorker
{
  public:
    // How long Stop lets the worker finish in order (the message in hand,
    // the deletions, the save, QUIT) before its connection is cut.
    static constexpr std::chrono::milliseconds kStopGrace{3000};

    explicit CReceiveWorker(CStores& stores) : m_stores(stores) {}
    ~CReceiveWorker() { Stop(); }
    CReceiveWorker(const CReceiveWorker&) = delete;
    CReceiveWorker& operator=(const CReceiveWorker&) = delete;

    // Starts a fetch (after the one before has ended); `post` gets the
    // worker's progress codes, on the worker's thread.
    void Start(ReceiveJob job, std::function<void(int code)> post);
    bool IsRunning() const { return m_thread.IsRunning(); }
    const ReceiveJob& Job() const { return m_job; }
    // What the batches handed over came to, all together: their failures
    // and the messages left on the server (not the messages taken, which
    // are filed), what applying them came to, and how many were taken.
    const std::optional<ReceivedMail>& Mail() const { return m_mail; }
    const AppliedMail& Applied() const { return m_applied; }
    int Taken() const { return m_taken; }

    // On ReceiveFetched: files and saves the batch, if one is there, and
    // tells the worker to go on or how to end the connection. False when
    // there was none.
    bool HandOver();
    // On ReceiveFinished: joins the worker, writes what the side files are to
    // hold now, and returns the boxes to show (ReceiveBoxes).
    std::vector<std::string> Finish();
    // For callers without an event loop: waits without spinning until a
    // batch is there or the worker ended; false when `until` passed first.
    bool WaitForHandOver(CReceiveChannel::Clock::time_point until);

    // Ends the fetch, as when the program ends: the worker takes no more
    // messages; what it took is saved and the server told, as usual. A
    // worker that does not get that far within kStopGrace (a server that
    // trickles or says nothing) is stopped at once, and what it took is still
    // saved. Shows nothing; the stores and side files are consistent after.
    void Stop();

  private:
    // Keeps the sign-in a worker renewed, for this fetch and the next.
    void KeepSignIn(const OAuthAccount& account);

    CStores& m_stores;
    ReceiveJob m_job; // the window thread's copy, to apply the result with
    CWorkerThread<CReceiveChannel> m_thread;
    std::optional<ReceivedMail> m_mail;
    AppliedMail m_applied;
    int m_taken = 0;
};
