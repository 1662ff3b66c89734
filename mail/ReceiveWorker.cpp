#include "mail/ReceiveWorker.h"

#include "mail/ImapMemory.h"
#include "mail/PendingDeletions.h"

void CReceiveWorker::Start(ReceiveJob job, std::function<void(int code)> post)
{
    m_thread.Join();
    m_job = std::move(job);
    ReadSideFiles(m_job, m_stores);
    m_mail.reset();
    m_applied = AppliedMail();
    m_thread.Start(ReceiveThreadProc, m_job, std::make_shared<CReceiveChannel>(std::move(post)));
}

bool CReceiveWorker::HandOver()
{
    CReceiveChannel* channel = m_thread.GetChannel();
    std::optional<ReceivedMail> mail = channel != nullptr ? channel->TakeResult() : std::nullopt;
    if (!mail)
        return false;
    m_applied = ApplyReceivedMail(m_stores, m_job, *mail);
    if (mail->awaitsAnswer)
        channel->Answer(m_applied.saved ? FinishWith::Quit : FinishWith::Rset);
    m_mail = std::move(mail);
    return true;
}

bool CReceiveWorker::WaitForHandOver(CReceiveChannel::Clock::time_point until)
{
    CReceiveChannel* channel = m_thread.GetChannel();
    return channel != nullptr && channel->WaitForResultOrEnd(until);
}

std::vector<std::string> CReceiveWorker::Finish()
{
    m_thread.Join();
    CReceiveChannel* channel = m_thread.GetChannel();
    if (channel != nullptr)
    {
        const FinishedFetch finished = channel->TakeFinished();
        if (finished.storedIds)
            PendingDeletions(m_job.pendingDeletionsFile, m_job.server, m_job.login).Save(*finished.storedIds);
        if (finished.imapSeen)
            ImapMemory(m_job.imapMemoryFile, m_job.server, m_job.login).Save(*finished.imapSeen);
    }
    return m_mail ? ReceiveBoxes(*m_mail, m_applied) : std::vector<std::string>();
}

void CReceiveWorker::Stop()
{
    CReceiveChannel* channel = m_thread.GetChannel();
    if (!m_thread.IsRunning() || channel == nullptr)
        return;
    using Clock = CReceiveChannel::Clock;
    channel->StopTaking();
    // The usual end, when the server lets the worker get there in time.
    if (channel->WaitForResultOrEnd(Clock::now() + kStopGrace))
    {
        HandOver();
        channel->WaitForEnd(Clock::now() + kStopGrace);
    }
    // Otherwise, or on a slow QUIT: the worker's socket gives up at once.
    m_thread.Stop();
    HandOver(); // what it took before it was stopped
    Finish();
}
