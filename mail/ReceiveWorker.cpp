#include "mail/ReceiveWorker.h"

#include "mail/ImapMemory.h"
#include "mail/PendingDeletions.h"
#include "mail/ReceiveTexts.h"

void CReceiveWorker::Start(ReceiveJob job, std::function<void(int code)> post)
{
    m_thread.Join();
    m_job = std::move(job);
    ReadSideFiles(m_job, m_stores);
    m_mail.reset();
    m_applied = AppliedMail();
    m_taken = 0;
    m_thread.Start(ReceiveThreadProc, m_job, std::make_shared<CReceiveChannel>(std::move(post)));
}

bool CReceiveWorker::HandOver()
{
    CReceiveChannel* channel = m_thread.GetChannel();
    std::optional<ReceivedMail> mail = channel != nullptr ? channel->TakeResult() : std::nullopt;
    if (!mail)
        return false;
    const AppliedMail applied = ApplyReceivedMail(m_stores, m_job, *mail);
    if (mail->renewedSignIn)
        KeepSignIn(*mail->renewedSignIn);
    if (mail->awaitsAnswer)
        channel->Answer(applied.saved ? FinishWith::Quit : FinishWith::Rset);
    // The next batch's messages are written as about to be stored on top of
    // what this one left in the side file.
    if (applied.saved && mail->imapSeen)
        m_job.imapSeen = *mail->imapSeen;
    // The messages are filed: only what the boxes need is kept.
    m_taken += static_cast<int>(mail->messages.size());
    if (!m_mail)
        m_mail.emplace();
    m_mail->failures.insert(m_mail->failures.end(), mail->failures.begin(), mail->failures.end());
    m_mail->skipped.insert(m_mail->skipped.end(), mail->skipped.begin(), mail->skipped.end());
    if (!mail->sideFileError.empty())
        m_mail->sideFileError = mail->sideFileError;
    m_mail->keepRefused = m_mail->keepRefused || mail->keepRefused;
    m_mail->awaitsAnswer = mail->awaitsAnswer;
    m_applied.saved = m_applied.saved && applied.saved;
    m_applied.held += applied.held;
    m_applied.errors.insert(m_applied.errors.end(), applied.errors.begin(), applied.errors.end());
    return true;
}

void CReceiveWorker::KeepSignIn(const OAuthAccount& account)
{
    m_job.oauth = account;
    try
    {
        SaveOAuthAccount(account);
    }
    catch (const std::exception& error)
    {
        // The next fetch renews the token again; nothing is lost.
        m_applied.errors.push_back(kSignInNotSaved + std::string(error.what()));
    }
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
        const ImapMemory memory(m_job.imapMemoryFile, m_job.server, m_job.login);
        if (finished.imapSeen)
            memory.Save(*finished.imapSeen);
        // A move that keeps failing is told once, not at every fetch.
        if (finished.moveFailure && !m_job.imapSeen.moveFailureTold)
        {
            m_applied.errors.push_back(kMoveToVimloFailed + finished.moveFailure->text);
            m_job.imapSeen.moveFailureTold = true;
            if (memory.IsUsable())
                memory.Save(m_job.imapSeen);
        }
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
    // The usual end, when the server lets the worker get there in time:
    // the batch in hand, and the last one, empty, that ends the fetch.
    const Clock::time_point until = Clock::now() + kStopGrace;
    while (channel->WaitForResultOrEnd(until) && HandOver())
    {
    }
    channel->WaitForEnd(until);
    // Otherwise, or on a slow QUIT: the worker's socket gives up at once.
    m_thread.Stop();
    HandOver(); // what it took before it was stopped
    Finish();
}
