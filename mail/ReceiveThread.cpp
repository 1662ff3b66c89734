#include "mail/ReceiveThread.h"

#include "mail/ImapReceive.h"
#include "mail/PendingDeletions.h"
#include "mail/Pop3Client.h"
#include "model/HeldHeaders.h"
#include "model/MailAddress.h"
#include "model/MimeText.h"
#include "model/Stores.h"
#include "model/UnknownSenders.h"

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
        mail.messages.push_back(
            FetchedMessage{std::move(message.m_sender), static_cast<std::uint32_t>(message.m_date),
                           std::move(message.m_body), MimeHeaderLines(message.m_headerText),
                           HeldHeaderLines(message.m_headerText)});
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

// The one box about the messages left on the server.
std::string SkippedText(const std::vector<std::string>& skipped)
{
    std::string text = skipped.size() == 1 ? kMessageSkipped : kMessagesSkipped;
    for (const std::string& line : skipped)
        text += "\n" + line;
    return text;
}

// Saves the held mail, the mailbox and then the user list. Held mail or a
// mailbox that cannot be saved is cut back to what it held before the fetch;
// so is the held mail when the mailbox cannot be saved.
// Counts the dropped mail of blocked senders for the adult to see. Only once
// the rest is saved: unsaved mail stays on the server and comes again.
void CountBlocked(CStores& stores, const std::string& reader, const std::vector<std::string>& senders,
                  AppliedMail& result)
{
    if (senders.empty())
        return;
    for (const std::string& sender : senders)
        stores.held.GetBlocked().CountDropped(reader, sender);
    result.blocked = static_cast<int>(senders.size());
    try
    {
        stores.held.SaveBlocked();
    }
    catch (const std::exception& error)
    {
        result.errors.push_back(kBlockedNotSaved + std::string(error.what()));
    }
}

void SaveStores(CStores& stores, int countBefore, int heldBefore, AppliedMail& result)
{
    const bool heldAdded = stores.held.GetCount() > heldBefore;
    if (heldAdded)
    {
        try
        {
            stores.held.Save();
        }
        catch (const std::exception& error)
        {
            result.saved = false;
            result.held = 0;
            stores.held.Truncate(heldBefore);
            stores.mailbox.Truncate(countBefore);
            result.errors.push_back(kMailNotSaved + std::string(error.what()));
            return;
        }
    }
    try
    {
        stores.mailbox.Save();
    }
    catch (const std::exception& error)
    {
        result.saved = false;
        result.held = 0;
        stores.mailbox.Truncate(countBefore);
        result.errors.push_back(kMailNotSaved + std::string(error.what()));
        if (heldAdded)
        {
            // The server keeps these messages too: they must not wait twice.
            stores.held.Truncate(heldBefore);
            try
            {
                stores.held.Save();
            }
            catch (const std::exception& heldError)
            {
                result.errors.push_back(kHeldMailNotSaved + std::string(heldError.what()));
            }
        }
        return;
    }
    try
    {
        stores.users.Save();
    }
    catch (const std::exception& error)
    {
        // The e-mails are kept; the new senders stay in memory for the next save.
        result.errors.push_back(error.what());
    }
}

} // namespace

std::string SizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kKilo = 1024;
    constexpr std::uint64_t kMega = 1024 * 1024;
    if (bytes < kMega)
        return std::to_string((bytes + kKilo - 1) / kKilo) + " kB";
    const std::uint64_t tenths = (bytes * 10 + kMega / 2) / kMega;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

int ReceiveThreadProc(ReceiveJob job, std::shared_ptr<CReceiveChannel> pChannel)
{
    CReceiveChannel& channel = *pChannel;
    channel.Post(ReceiveStarted);
    if (IsImapServer(job.server))
    {
        ReceiveByImap(job, channel);
        return 0;
    }
    std::unique_ptr<CPop3Client> pop3 =
        job.makeClient ? job.makeClient(job)
                       : std::make_unique<CPop3Client>(job.server, job.login, job.password);
    if (!job.makeClient)
        pop3->SetSocketFactory(platform::TcpSocketFactory(job.limits));
    pop3->SetStopToken(channel.Token());
    const PendingDeletions pendingFile(job.pendingDeletionsFile, job.server, job.login);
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
            const bool haveIds = count > 0 && pendingFile.IsUsable() && pop3->GetUniqueIds(fetch.ids);
            if (haveIds)
                fetch.pending = pendingFile.Load();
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
                pendingFile.Save(StillPending(fetch, remembered, deleted));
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
    return 0;
}

AppliedMail ApplyReceivedMail(CStores& stores, const ReceiveJob& job, const ReceivedMail& mail)
{
    AppliedMail result;
    std::vector<std::string> blockedSenders;
    const int countBefore = stores.mailbox.GetCount();
    const int heldBefore = stores.held.GetCount();
    try
    {
        if (mail.idsToReserve > 0)
        {
            std::uint32_t nextId = stores.session.ReserveIds(mail.idsToReserve);
            for (const FetchedMessage& message : mail.messages)
            {
                if (stores.held.GetBlocked().IsBlocked(job.to, message.sender))
                {
                    // Neither filed nor held; counted once the rest is saved.
                    blockedSenders.push_back(message.sender);
                    continue;
                }
                auto email = std::make_unique<CEmail>();
                email->SetRead(false);
                email->SetTo(job.to);
                email->SetTime(message.time);
                email->SetBody(message.body);
                email->SetMimeHeaders(message.mimeHeaders);
                if (IsHeldSender(job.friends, message.sender, job.holdStrangers))
                {
                    // Nobody is made for its sender until an adult lets it through.
                    email->SetFrom(IsUsableAddress(message.sender) ? message.sender : std::string());
                    email->SetId(nextId++);
                    stores.held.Add(std::move(email), message.heldHeaders);
                    ++result.held;
                    continue;
                }
                email->SetFrom(AddSenderIfUnknown(stores.users, message.sender, job.language));
                email->DecodeSymbols(stores.session, stores.languages, stores.symbols);
                stores.mailbox.AddWithReservedId(std::move(email), nextId++);
            }
        }
    }
    catch (const std::exception& error)
    {
        // No more ids, or the configuration cannot be written: nothing is
        // filed, and the deletions are taken back.
        stores.mailbox.Truncate(countBefore);
        stores.held.Truncate(heldBefore);
        result.held = 0;
        result.saved = false;
        result.errors.push_back(error.what());
    }
    SaveStores(stores, countBefore, heldBefore, result);
    if (result.saved)
        CountBlocked(stores, job.to, blockedSenders, result);
    if (result.saved && mail.saveRememberedIds &&
        !PendingDeletions(job.pendingDeletionsFile, job.server, job.login).Save(mail.rememberedIds) &&
        job.keepOnServer)
    {
        // Mail left on the server is then not known again.
        result.errors.push_back(kKeptIdsNotSaved + job.pendingDeletionsFile);
    }
    if (result.saved && mail.imapSeen &&
        !ImapMemory(job.imapMemoryFile, job.server, job.login).Save(*mail.imapSeen))
        result.errors.push_back(kImapMemoryNotSaved);
    return result;
}

std::vector<std::string> ReceiveBoxes(const ReceivedMail& mail, const AppliedMail& applied)
{
    std::vector<std::string> boxes;
    for (const MailFailure& failure : mail.failures)
        boxes.push_back(MailFailureText(failure.task, failure.error));
    if (!mail.sideFileError.empty())
        boxes.push_back(mail.sideFileError);
    if (mail.keepRefused)
        boxes.push_back(kKeepNeedsUniqueIds);
    boxes.insert(boxes.end(), applied.errors.begin(), applied.errors.end());
    if (!mail.skipped.empty())
        boxes.push_back(SkippedText(mail.skipped));
    return boxes;
}
