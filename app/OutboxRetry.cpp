#include "app/OutboxRetry.h"

#include "mail/ParentCopySend.h"
#include "mail/SendJob.h"
#include "model/Stores.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "screens/send/LetterJob.h"

#include <exception>

namespace
{

constexpr const char* kOutboxNotSaved =
    "Beklager, men brevene som venter p\xe5 \xe5 bli sendt, kunne ikke lagres:\n\n";
constexpr const char* kCopiesNotSaved =
    "Beklager, men kopiene til foreldrene som venter p\xe5 \xe5 bli sendt, kunne ikke lagres:\n\n";

// Saves the outbox; false (and the adult told) when it cannot be saved.
bool SaveOutbox(const CStores& stores)
{
    try
    {
        stores.outbox.Save();
        return true;
    }
    catch (const std::exception& error)
    {
        platform::ShowMessage(kOutboxNotSaved + std::string(error.what()));
        return false;
    }
}

bool SaveCopies(const CStores& stores)
{
    try
    {
        stores.parentCopies.Save();
        return true;
    }
    catch (const std::exception& error)
    {
        platform::ShowMessage(kCopiesNotSaved + std::string(error.what()));
        return false;
    }
}

} // namespace

COutboxRetry::COutboxRetry(CStores& stores, QObject* parent) : QObject(parent), m_stores(stores)
{
    m_timer.setInterval(kDefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, &COutboxRetry::SendNow);
    m_firstRound.setSingleShot(true);
    connect(&m_firstRound, &QTimer::timeout, this, &COutboxRetry::SendNow);
}

COutboxRetry::~COutboxRetry()
{
    Stop();
}

void COutboxRetry::Start(std::chrono::milliseconds firstRound)
{
    m_bStopped = false;
    m_timer.start();
    if (firstRound.count() > 0)
        m_firstRound.start(firstRound);
    else
        SendNow();
}

void COutboxRetry::SetInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
}

std::chrono::milliseconds COutboxRetry::GetInterval() const
{
    return m_timer.intervalAsDuration();
}

void COutboxRetry::SendNow()
{
    if (m_bStopped || IsSending())
        return;
    SendFirst();
}

void COutboxRetry::Stop()
{
    m_bStopped = true;
    m_timer.stop();
    m_firstRound.stop();
    // The stop token ends the worker's socket step at once; the worker never
    // waits for this thread.
    m_sender.Stop();
}

bool COutboxRetry::StopsAt(Moment moment)
{
    if (m_stopAt != moment)
        return false;
    Stop();
    emit RoundEnded();
    return true;
}

void COutboxRetry::SendFirst()
{
    if (m_stores.outbox.GetCount() == 0)
    {
        if (!SendFirstCopy())
            emit RoundEnded();
        return;
    }
    CEmail& letter = *m_stores.outbox.GetAt(0);
    // The send screen has it on its way: the next round sees how it went.
    if (m_stores.outbox.IsInFlight(letter.GetId()))
    {
        emit RoundEnded();
        return;
    }
    // The try is on disk before a byte goes to the server.
    letter.SetRead(true);
    if (!SaveOutbox(m_stores))
    {
        emit RoundEnded();
        return;
    }
    if (StopsAt(Moment::TryRecorded))
        return;

    // The picture mail shows the symbols: their pictures must be read by now.
    m_stores.symbols.FinishPendingLoad();
    SendJob job = MakeOutboxJob(m_stores, letter);
    job.m_socketFactory = m_socketFactory;
    job.m_limits = m_socketLimits;
    m_nLetterId = letter.GetId();
    m_bCopy = false;
    m_strServer = job.m_strServer;
    const std::uint64_t round = ++m_nRound;
    m_sender.Start(SendThreadProc, std::move(job),
                   std::make_shared<CSendChannel>(
                       [this, round](int code)
                       {
                           QMetaObject::invokeMethod(
                               this, [this, round, code] { OnProgress(round, code); }, Qt::QueuedConnection);
                       }));
}

bool COutboxRetry::SendFirstCopy()
{
    CParentCopies& copies = m_stores.parentCopies;
    if (copies.GetCount() == 0)
        return false;
    // Copies kept just before a fetch's save that the program did not live
    // to finish: they go if their letters were stored, else the next fetch
    // takes the letters, and copies them, again.
    const bool settled = copies.Settle(
        [this](std::uint32_t emailId)
        {
            return m_stores.mailbox.FindById(emailId) != nullptr ||
                   m_stores.held.FindById(emailId) != nullptr || m_stores.bin.FindById(emailId) != nullptr;
        });
    if (settled && !SaveCopies(m_stores))
        return false;
    if (copies.GetCount() == 0)
        return false;

    ParentCopyJob job = MakeParentCopyJob(m_stores, *copies.GetAt(0));
    job.m_socketFactory = m_socketFactory;
    job.m_limits = m_socketLimits;
    m_nLetterId = copies.GetAt(0)->GetId();
    m_bCopy = true;
    m_strServer = job.m_strServer;
    const std::uint64_t round = ++m_nRound;
    m_sender.Start(SendParentCopyThreadProc, std::move(job),
                   std::make_shared<CSendChannel>(
                       [this, round](int code)
                       {
                           QMetaObject::invokeMethod(
                               this, [this, round, code] { OnProgress(round, code); }, Qt::QueuedConnection);
                       }));
    return true;
}

void COutboxRetry::TakeAccepted()
{
    if (m_bCopy)
    {
        if (m_stores.parentCopies.Take(m_nLetterId))
        {
            SaveCopies(m_stores);
            emit Changed();
        }
    }
    else if (m_stores.outbox.Take(m_nLetterId))
    {
        SaveOutbox(m_stores);
        emit Changed();
    }
}

void COutboxRetry::OnProgress(std::uint64_t round, int code)
{
    // A code posted before a stop, or by an earlier try, is late.
    if (m_bStopped || round != m_nRound || m_sender.GetChannel() == nullptr)
        return;
    switch (code)
    {
    case kSendAccepted:
        // The server has it: out of the outbox at once, before QUIT.
        if (StopsAt(Moment::Accepted))
            return;
        // A child's letter is kept among the letters sent before the outbox
        // lets it go (see KeepSent): ended between the two saves, it goes
        // again and is still kept once. A parent's copy is not kept.
        if (!m_bCopy)
        {
            KeepSent(m_stores, m_nLetterId, static_cast<std::uint32_t>(platform::Now()));
            if (StopsAt(Moment::Kept))
                return;
        }
        TakeAccepted();
        StopsAt(Moment::Removed);
        break;
    case kSendComplete:
    {
        const std::optional<SendResult> result = m_sender.GetChannel()->TakeResult();
        Finish();
        if (result)
        {
            KeepRenewedSignIn(result->renewedSignIn);
            const int count = m_stores.adultMessages.GetCount();
            // A sent folder that stays out of reach is told once, not for every letter.
            TellSentCopyFailure(m_stores, static_cast<std::uint32_t>(platform::Now()),
                                result->sentCopyFailure, true);
            if (m_stores.adultMessages.GetCount() != count)
                emit Changed();
        }
        SendFirst();
        break;
    }
    case kSendFailed:
    {
        const std::optional<SendResult> result = m_sender.GetChannel()->TakeResult();
        Finish();
        if (result)
        {
            KeepRenewedSignIn(result->renewedSignIn);
            std::string text = SendFailureReport(m_stores, result->failure, m_strServer);
            const int count = m_stores.adultMessages.GetCount();
            // A server that stays away is told once, not at every retry.
            if (count == 0 || m_stores.adultMessages.GetAt(count - 1).text != text)
                TellAdult(m_stores, static_cast<std::uint32_t>(platform::Now()), std::move(text));
        }
        emit Changed();
        emit RoundEnded();
        break;
    }
    default:
        break;
    }
}

// The worker has reported its outcome; it is at most closing its connection.
void COutboxRetry::Finish()
{
    if (CSendChannel* channel = m_sender.GetChannel())
        channel->WaitForEnd(CSendChannel::Clock::now() + std::chrono::seconds(30));
    m_sender.Join();
}
