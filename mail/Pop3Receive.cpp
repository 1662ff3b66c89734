#include "mail/Pop3Receive.h"

#include "mail/PendingDeletions.h"
#include "mail/Pop3Client.h"
#include "mail/ReceiveSkeleton.h"
#include "mail/ReceiveTexts.h"

#include <algorithm>

#include <exception>
#include <map>
#include <set>
#include <vector>

namespace
{

// What one fetch does with the messages on the server.
struct Fetch
{
    std::map<int, std::string> ids;  // the server's unique ids by number; empty without UIDL
    std::set<std::string> pending;   // ids stored by an earlier fetch whose deletion was not confirmed
    std::vector<int> toDelete;       // numbers to delete with the batch in hand: stored now, or pending
    std::set<std::string> storedIds; // ids of the messages stored now
    // The account keeps its mail on the server: nothing is deleted, and the
    // ids kept beside the mailbox name the messages stored before.
    bool keepOnServer = false;
};

// Who sent message `number` and how large it is, as far as the server tells.
std::string DescribeMessage(CPop3Client& pop3, int number)
{
    std::uint64_t size = 0;
    const std::string sizeText = pop3.GetMessageSize(number, size) ? SizeText(size) : kUnknownSize;
    std::string sender;
    if (pop3.IsSessionLost() || !pop3.GetMessageSender(number, sender))
        sender = kUnknownSender;
    return "Fra " + sender + ", " + sizeText;
}

// Marks the messages for deletion; the server deletes them only at QUIT.
// Returns the first failure, or none; `deleted` gets the numbers marked.
MailError DeleteMessages(CPop3Client& pop3, const std::vector<int>& numbers, std::set<int>& deleted)
{
    MailError failure;
    for (const int i : numbers)
    {
        if (pop3.DeleteMessage(i))
            deleted.insert(i);
        else if (failure.kind == MailErrorKind::None)
            failure = pop3.GetError();
    }
    return failure;
}

// The ids still waiting for their deletion once QUIT was answered: those on
// the server whose DELE failed. Ids no longer on the server are done with.
std::set<std::string> StillPending(const Fetch& fetch, const std::set<std::string>& remembered,
                                   const std::set<int>& deleted)
{
    std::set<std::string> still;
    for (const auto& [number, id] : fetch.ids)
    {
        if (remembered.count(id) != 0 && deleted.count(number) == 0)
            still.insert(id);
    }
    return still;
}

// The POP3 steps of a fetch. Messages are taken in the server's order; one
// that cannot be taken on its own (too large, refused, unreadable) is left
// on the server and the fetch goes on; it stops when the connection breaks
// and when the screen stops taking. One stored by an earlier fetch is
// deleted, not taken again (or, when the account keeps its mail on the
// server, left as it is). Each batch's deletions are marked before it is
// handed over; the server carries them out at QUIT, after the last save.
class CPop3Receive : public CReceiveProtocol
{
  public:
    explicit CPop3Receive(const ReceiveJob& job) : m_job(job)
    {
        m_pop3 = job.makeClient ? job.makeClient(job)
                                : std::make_unique<CPop3Client>(job.server, job.login, job.password);
        if (!job.makeClient)
            m_pop3->SetSocketFactory(platform::TcpSocketFactory(job.limits));
        m_fetch.keepOnServer = job.keepOnServer;
    }

    bool Connect(ReceivedMail& mail) override
    {
        if (m_job.oauth)
            return ConnectSignedIn(
                *m_pop3, *m_job.oauth, [this] { return m_pop3->Connect(); }, mail);
        if (m_pop3->Connect())
            return true;
        mail.failures.push_back({MailTask::Fetch, m_pop3->GetError()});
        return false;
    }

    bool Start(ReceivedMail& mail) override
    {
        try
        {
            m_count = m_pop3->GetMessageCount();
            // A server without unique ids is fetched as it always was.
            const bool idsUsable =
                PendingDeletions(m_job.pendingDeletionsFile, m_job.server, m_job.login).IsUsable();
            const bool haveIds = m_count > 0 && idsUsable && m_pop3->GetUniqueIds(m_fetch.ids);
            if (haveIds)
                m_fetch.pending = m_job.storedIds;
            if (m_pop3->IsSessionLost())
            {
                mail.failures.push_back({MailTask::Count, m_pop3->GetError()});
                return false;
            }
            if (m_count > 0 && m_job.keepOnServer && !haveIds)
            {
                // Without unique ids mail left on the server would be
                // stored again at every fetch: none is taken, nothing is
                // deleted, and the adult is told why.
                mail.keepRefused = true;
                return false;
            }
        }
        catch (const std::exception& error)
        {
            // The side file cannot be read: leave the mail on the server.
            mail.sideFileError = error.what();
            return false;
        }
        return m_count > 0;
    }

    bool TakeBatch(CReceiveChannel& channel, ReceivedMail& batch) override
    {
        std::uint64_t bytes = 0;
        for (; m_next <= m_count; ++m_next)
        {
            if (channel.IsTakingStopped() || batch.messages.size() >= m_job.batchMessages ||
                bytes >= m_job.batchBytes)
                return true;
            const int i = m_next;
            const auto id = m_fetch.ids.find(i);
            if (id != m_fetch.ids.end() && m_fetch.pending.count(id->second) != 0)
            {
                if (!m_fetch.keepOnServer)
                    m_fetch.toDelete.push_back(i);
                continue;
            }
            CInternetMessage message;
            if (!m_pop3->RetrieveMessage(i, message))
            {
                if (!m_pop3->IsSessionLost())
                    batch.skipped.push_back(DescribeMessage(*m_pop3, i));
                if (m_pop3->IsSessionLost())
                {
                    batch.failures.push_back({MailTask::Fetch, m_pop3->GetError()});
                    return false;
                }
                continue;
            }
            FetchedMessage& taken =
                batch.messages.emplace_back(TakeFetched(message, !m_job.parentCopy.empty()));
            bytes += taken.body.size() + taken.mimeHeaders.size();
            if (!m_fetch.keepOnServer)
                m_fetch.toDelete.push_back(i);
            if (id != m_fetch.ids.end())
            {
                taken.uniqueId = id->second;
                m_fetch.storedIds.insert(id->second);
            }
        }
        return false;
    }

    void Seal(ReceivedMail& batch, bool) override
    {
        // The deletions are only marked: the server carries them out when
        // it answers QUIT, which comes once the window thread has saved the
        // mail. On a broken connection they could only fail once more.
        m_marked.clear();
        const MailError failure =
            !m_pop3->IsSessionLost() ? DeleteMessages(*m_pop3, m_fetch.toDelete, m_marked) : MailError();
        m_fetch.toDelete.clear();
        m_deleted.insert(m_marked.begin(), m_marked.end());
        if (failure.kind != MailErrorKind::None && !m_deleteFailureTold)
        {
            batch.failures.push_back({MailTask::Delete, failure});
            m_deleteFailureTold = true;
        }
        // Until the server confirms QUIT, the messages stored now may stay
        // there: the window thread puts their ids on disk before it
        // answers, so that a lost answer does not make the next fetch store
        // them a second time.
        m_remembered = m_fetch.pending;
        m_remembered.insert(m_fetch.storedIds.begin(), m_fetch.storedIds.end());
        batch.rememberedIds = m_remembered;
        batch.saveRememberedIds =
            std::any_of(batch.messages.begin(), batch.messages.end(),
                        [](const FetchedMessage& message) { return !message.uniqueId.empty(); });
    }

    void Saved() override
    {
        m_savedDeletions.insert(m_marked.begin(), m_marked.end());
        m_savedRemembered = m_remembered;
    }

    void End(FinishWith how, CReceiveChannel& channel) override
    {
        switch (how)
        {
        case FinishWith::Quit:
            if (m_pop3->Disconnect() && !m_fetch.ids.empty() && !m_remembered.empty())
                channel.SetFinished(
                    {StillPending(m_fetch, m_remembered, m_deleted), std::nullopt, std::nullopt});
            break;
        case FinishWith::Rset:
            // The last batch could not be saved: its deletions are taken
            // back, those of the batches saved before are marked again.
            if (!m_pop3->Rset())
            {
                m_pop3->Abort();
                break;
            }
            if (!m_savedDeletions.empty())
            {
                std::set<int> marked;
                DeleteMessages(*m_pop3, {m_savedDeletions.begin(), m_savedDeletions.end()}, marked);
                // The ids of the batch not saved stay on the server unstored.
                if (m_pop3->Disconnect() && !m_fetch.ids.empty())
                    channel.SetFinished(
                        {StillPending(m_fetch, m_savedRemembered, marked), std::nullopt, std::nullopt});
            }
            else
                m_pop3->Disconnect();
            break;
        case FinishWith::Abort:
            m_pop3->Abort();
            break;
        }
    }

    CPop3Client& Client() { return *m_pop3; }

  private:
    const ReceiveJob& m_job;
    std::unique_ptr<CPop3Client> m_pop3;
    Fetch m_fetch;
    int m_count = 0;
    int m_next = 1;                          // the next message to look at
    std::set<int> m_marked;                  // marked for deletion with the batch in hand
    std::set<int> m_deleted;                 // marked for deletion in this session
    std::set<int> m_savedDeletions;          // marked with batches that are on disk
    std::set<std::string> m_remembered;      // stored before, or with the batches so far
    std::set<std::string> m_savedRemembered; // the same as the last saved batch left it
    bool m_deleteFailureTold = false;        // a refused deletion is told once
};

} // namespace

void ReceiveByPop3(const ReceiveJob& job, CReceiveChannel& channel)
{
    {
        CPop3Receive pop3(job);
        pop3.Client().SetStopToken(channel.Token());
        RunReceive(pop3, channel);
    }
    channel.End(ReceiveFinished);
}
