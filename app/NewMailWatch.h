#pragma once
// Looks for letters waiting for the children of this machine: at the start
// of the run and then every few minutes, on a worker thread under the
// workers' contract (mail/WorkerChannel.h, mail/NewMailCheck.h), and shows
// what it found on the start screen's rows and on the task screen's
// "Lese e-post". A server that cannot be reached shows nothing and tells
// nobody. The check keeps out of the way of the mail the children send and
// fetch: none starts while the inbox fetches, the send screen sends or the
// outbox is being sent, and the inbox stops one that runs before it fetches.

#include "mail/NewMailJob.h"
#include "mail/WaitingOnServer.h"
#include "mail/WorkerThread.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

struct CStores;
class CVimloDlg;

class CNewMailWatch : public QObject
{
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kInterval = std::chrono::minutes(3);
    // How soon a check put off because mail was being sent is tried again.
    static constexpr std::chrono::milliseconds kBusyWait = std::chrono::seconds(30);

    CNewMailWatch(CStores& stores, CVimloDlg& dialog, QObject* parent = nullptr);
    // Ends a check under way (see Stop).
    ~CNewMailWatch() override;

    // A check after `firstCheck`, then one every interval.
    void Start(std::chrono::milliseconds firstCheck);
    // A check now, unless one runs or mail is being fetched or sent (then it
    // comes as soon as that is over). False when none was started.
    bool CheckNow();
    // Ends the check under way at once; what it found so far is dropped.
    void Stop();
    bool IsChecking() const { return m_thread.IsRunning(); }

    // Also true while the outbox's letters are being sent.
    void SetSendingElsewhere(std::function<bool()> sending) { m_sendingElsewhere = std::move(sending); }
    void SetSocketLimits(platform::SocketLimits limits) { m_limits = limits; }

  signals:
    // A check is over and the marks show what it found.
    void Checked();

  private:
    bool MayCheck() const;
    void OnEntering(int index);
    void OnChecked(std::uint64_t round);
    void ShowCounts();

    CStores& m_stores;
    CVimloDlg& m_dialog;
    QTimer m_timer;
    QTimer m_firstCheck; // single shot
    QTimer m_busyWait;   // single shot: a check put off is tried again
    std::function<bool()> m_sendingElsewhere;
    platform::SocketLimits m_limits;
    bool m_bDue = false;        // a check was put off: it comes when the way is free
    bool m_bFound = false;      // a check has found something to show
    std::uint64_t m_nRound = 0; // which check a posted code belongs to
    NewMailJob m_job;           // the check under way's accounts
    CWaitingOnServer m_waiting;
    CWorkerThread<CNewMailChannel> m_thread;
};
