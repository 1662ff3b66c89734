#include "mail/ConnectionTest.h"

#include "mail/ImapClient.h"
#include "mail/ImapReceive.h"
#include "mail/Pop3Client.h"
#include "mail/ServerText.h"
#include "mail/Smtp.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

// Ends the test's connections once its time is up, or sooner when the
// dialog stops it: both share the channel's stop token.
class CDeadline
{
  public:
    CDeadline(const platform::StopToken& stop, std::chrono::milliseconds limit)
        : m_thread(
              [this, stop, limit]
              {
                  std::unique_lock lock(m_mutex);
                  if (!m_ended.wait_for(lock, limit, [this] { return m_bDone; }))
                  {
                      m_bPassed = true;
                      stop.RequestStop();
                  }
              })
    {
    }
    ~CDeadline() { End(); }
    CDeadline(const CDeadline&) = delete;
    CDeadline& operator=(const CDeadline&) = delete;

    void End()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bDone = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Passed() const { return m_bPassed; }

  private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bDone = false;
    std::atomic<bool> m_bPassed{false};
    std::thread m_thread;
};

template <typename Client>
void Prepare(Client& client, const ConnectionTestJob& job, const platform::StopToken& stop)
{
    client.SetSocketFactory(job.socketFactory ? job.socketFactory : platform::TcpSocketFactory(job.limits));
    client.SetStopToken(stop);
}

ServerCheck CheckReceiving(const ConnectionTestJob& job, const platform::StopToken& stop)
{
    ServerCheck check;
    if (!ServerTextError(job.receiving, MailProtocol::Pop3).empty())
        return check;
    check.tried = true;
    if (IsImapServer(job.receiving))
    {
        CImapClient imap(job.receiving, job.login, job.password);
        Prepare(imap, job, stop);
        if (!imap.Connect())
        {
            check.error = imap.GetError();
            return check;
        }
        check.secure = imap.IsSecure();
        check.loggedIn = true;
        imap.Disconnect();
        return check;
    }
    CPop3Client pop3(job.receiving, job.login, job.password);
    Prepare(pop3, job, stop);
    if (!pop3.Connect())
    {
        check.error = pop3.GetError();
        return check;
    }
    check.secure = pop3.IsSecure();
    check.loggedIn = true;
    pop3.Disconnect();
    return check;
}

ServerCheck CheckSending(const ConnectionTestJob& job, const platform::StopToken& stop)
{
    ServerCheck check;
    if (!ServerTextError(job.sending, MailProtocol::Smtp).empty())
        return check;
    check.tried = true;
    CSMTP smtp(job.sending, job.login, job.password);
    Prepare(smtp, job, stop);
    if (!smtp.Connect())
    {
        check.error = smtp.GetError();
        return check;
    }
    check.secure = smtp.IsSecure();
    check.loggedIn = smtp.IsLoggedIn();
    check.loginWithheld = smtp.IsLoginWithheld();
    smtp.Disconnect();
    return check;
}

// A connection cut because the test's time was up did not answer in time.
void TellTimeUp(ServerCheck& check)
{
    if (check.error.cause != platform::NetError::Stopped)
        return;
    check.error.cause = check.error.kind == MailErrorKind::Connect ? platform::NetError::TimedOut
                                                                   : platform::NetError::SilentPeer;
}

} // namespace

int ConnectionTestProc(ConnectionTestJob job, std::shared_ptr<CConnectionTestChannel> channel)
{
    const platform::StopToken& stop = channel->Token();
    ConnectionTestResult result;
    {
        CDeadline deadline(stop, job.timeLimit);
        std::thread sending([&] { result.sending = CheckSending(job, stop); });
        result.receiving = CheckReceiving(job, stop);
        sending.join();
        deadline.End();
        if (deadline.Passed())
        {
            TellTimeUp(result.receiving);
            TellTimeUp(result.sending);
        }
    }
    channel->Deliver(std::move(result), kConnectionTestDone);
    channel->End();
    return 0;
}
