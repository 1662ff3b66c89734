#include "mail/Pop3Receive.h"

#include "mail/PendingDeletions.h"
#include "mail/Pop3Client.h"
#include "mail/ReceiveTexts.h"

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
    std::vector<int> toDelete;       // numbers to delete: stored now, or pending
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

// Takes messages 1 to `count`, in order. A message that cannot be taken on
// its own (too large, refused, unreadable) is left on the server and the
// fetch goes on; it stops when the connection breaks and when the screen
// stops taking. One stored by an earlier fetch is deleted, not taken again
// (or, when the account keeps its mail on the server, left as it is).
void TakeMessages(CReceiveChannel& channel, CPop3Client& pop3, int count, Fetch& fetch, ReceivedMail& mail)
{
    if (count <= 0)
        return;
    // Ids for the messages that may be taken: those stored before need none.
    int known = 0;
    for (const auto& [number, id] : fetch.ids)
        known += number >= 1 && number <= count && fetch.pending.count(id) != 0 ? 1 : 0;
    mail.idsToReserve = static_cast<std::uint32_t>(count - known);
    for (int i = 1; i <= count; ++i)
    {
        if (channel.IsTakingStopped())
            return;
        const auto id = fetch.ids.find(i);
        if (id != fetch.ids.end() && fetch.pending.count(id->second) != 0)
        {
            if (!fetch.keepOnServer)
                fetch.toDelete.push_back(i);
            continue;
        }
        CInternetMessage message;
        if (!pop3.RetrieveMessage(i, message))
        {
            if (!pop3.IsSessionLost())
                mail.skipped.push_back(DescribeMessage(pop3, i));
            if (pop3.IsSessionLost())
            {
                mail.failures.push_back({MailTask::Fetch, pop3.GetError()});
                return;
            }
            continue;
        }
        FetchedMessage& taken = mail.messages.emplace_back(TakeFetched(message));
        if (id != fetch.ids.end())
            taken.uniqueId = id->second;
        if (!fetch.keepOnServer)
            fetch.toDelete.push_back(i);
        if (id != fetch.ids.end())
            fetch.storedIds.insert(id->second);
    }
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

} // namespace

void ReceiveByPop3(const ReceiveJob& job, CReceiveChannel& channel)
{
    std::unique_ptr<CPop3Client> pop3 =
        job.makeClient ? job.makeClient(job)
                       : std::make_unique<CPop3Client>(job.server, job.login, job.password);
    if (!job.makeClient)
        pop3->SetSocketFactory(platform::TcpSocketFactory(job.limits));
    pop3->SetStopToken(channel.Token());
    const bool idsUsable = PendingDeletions(job.pendingDeletionsFile, job.server, job.login).IsUsable();
    Fetch fetch;
    fetch.keepOnServer = job.keepOnServer;
    ReceivedMail mail;
    const bool connected = pop3->Connect();
    if (!connected)
        mail.failures.push_back({MailTask::Fetch, pop3->GetError()});
    else
    {
        channel.Post(ReceiveConnected);
        try
        {
            const int count = pop3->GetMessageCount();
            // A server without unique ids is fetched as it always was.
            const bool haveIds = count > 0 && idsUsable && pop3->GetUniqueIds(fetch.ids);
            if (haveIds)
                fetch.pending = job.storedIds;
            if (pop3->IsSessionLost())
                mail.failures.push_back({MailTask::Count, pop3->GetError()});
            else if (count > 0 && job.keepOnServer && !haveIds)
            {
                // Without unique ids mail left on the server would be
                // stored again at every fetch: none is taken, nothing is
                // deleted, and the adult is told why.
                mail.keepRefused = true;
            }
            else
                TakeMessages(channel, *pop3, count, fetch, mail);
        }
        catch (const std::exception& error)
        {
            // The side file cannot be read: keep what was taken so far,
            // leave the rest on the server.
            mail.sideFileError = error.what();
        }
    }

    // The deletions are only marked: the server carries them out when it
    // answers QUIT, which comes once the window thread has saved the mail.
    // On a broken connection they could only fail once more.
    std::set<int> deleted;
    const MailError deleteFailure =
        connected && !pop3->IsSessionLost() ? DeleteMessages(*pop3, fetch.toDelete, deleted) : MailError();
    if (deleteFailure.kind != MailErrorKind::None)
        mail.failures.push_back({MailTask::Delete, deleteFailure});

    // Until the server confirms QUIT, the messages stored now may stay there:
    // the window thread puts their ids on disk before it answers, so that a
    // lost answer does not make the next fetch store them a second time.
    std::set<std::string> remembered = fetch.pending;
    remembered.insert(fetch.storedIds.begin(), fetch.storedIds.end());
    mail.rememberedIds = remembered;
    mail.saveRememberedIds = !fetch.storedIds.empty();
    mail.awaitsAnswer = connected;
    channel.Deliver(std::move(mail), ReceiveFetched);

    if (connected)
    {
        switch (channel.WaitForAnswer())
        {
        case FinishWith::Quit:
            if (pop3->Disconnect() && !fetch.ids.empty() && !remembered.empty())
                channel.SetFinished({StillPending(fetch, remembered, deleted), std::nullopt});
            break;
        case FinishWith::Rset:
            if (pop3->Rset())
                pop3->Disconnect();
            else
                pop3->Abort();
            break;
        case FinishWith::Abort:
            pop3->Abort();
            break;
        }
    }
    pop3.reset();
    channel.End(ReceiveFinished);
}
