#include "mail/ReceiveThread.h"

#include "mail/MailError.h"
#include "mail/Pop3Client.h"
#include "mail/PendingDeletions.h"
#include "model/Stores.h"
#include "model/UnknownSenders.h"

#include <exception>
#include <future>
#include <map>
#include <set>
#include <system_error>
#include <vector>

namespace
{

// What one fetch does with the messages on the server.
struct Fetch
{
    std::map<int, std::string> ids;   // the server's unique ids by number; empty without UIDL
    std::set<std::string> pending;    // ids stored by an earlier fetch whose deletion was not confirmed
    std::vector<int> toDelete;        // numbers to delete: stored now, or pending
    std::set<std::string> storedIds;  // ids of the messages stored now
    std::vector<std::string> skipped; // one line per message left on the server
};

// "33,0 MB" or "12 kB", as an adult reads a size.
std::string SizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kKilo = 1024;
    constexpr std::uint64_t kMega = 1024 * 1024;
    if (bytes < kMega)
        return std::to_string((bytes + kKilo - 1) / kKilo) + " kB";
    const std::uint64_t tenths = (bytes * 10 + kMega / 2) / kMega;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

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

// Takes messages 1 to `count` into the mailbox, in order. A message that
// cannot be taken on its own (too large, refused, unreadable) is left on the
// server and the fetch goes on; it stops when the connection breaks and when
// the program ends. One stored by an earlier fetch is deleted, not stored again.
void TakeMessages(const ReceiveJob& job, CPop3Client& pop3, int count, Fetch& fetch)
{
    if (count <= 0)
        return;
    CStores& stores = *job.stores;
    // One save of the id counter for the whole fetch; ids of messages that
    // stay on the server are simply never used.
    std::uint32_t nextId = stores.session.ReserveIds(static_cast<std::uint32_t>(count));
    for (int i = 1; i <= count; ++i)
    {
        if (job.stop != nullptr && job.stop->load())
            return;
        const auto id = fetch.ids.find(i);
        if (id != fetch.ids.end() && fetch.pending.count(id->second) != 0)
        {
            fetch.toDelete.push_back(i);
            continue;
        }
        CInternetMessage message;
        if (!pop3.RetrieveMessage(i, message))
        {
            if (!pop3.IsSessionLost())
                fetch.skipped.push_back(DescribeMessage(pop3, i));
            if (pop3.IsSessionLost())
            {
                job.report(MailFailureText(MailTask::Fetch, pop3.GetError()));
                return;
            }
            continue;
        }
        std::string from = AddSenderIfUnknown(stores.users, message.m_sender, job.language);

        auto email = std::make_unique<CEmail>();
        email->SetRead(false);
        email->SetTo(job.to);
        email->SetFrom(std::move(from));
        email->SetTime(static_cast<std::uint32_t>(message.m_date));
        email->SetBody(std::move(message.m_body));
        email->DecodeSymbols(stores.session, stores.languages, stores.symbols);
        stores.mailbox.AddWithReservedId(std::move(email), nextId++);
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

struct SaveResult
{
    bool mailboxSaved = true;
    std::vector<std::string> errors; // to show, in order
};

// Saves the mailbox and then the user list. A mailbox that cannot be saved is
// cut back to what it held before the fetch, so that the next fetch does not
// file the same messages twice.
SaveResult SaveStores(CStores& stores, int countBefore)
{
    SaveResult result;
    try
    {
        stores.mailbox.Save();
    }
    catch (const std::exception& error)
    {
        result.mailboxSaved = false;
        stores.mailbox.Truncate(countBefore);
        result.errors.push_back(kMailNotSaved + std::string(error.what()));
        return result;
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
    return result;
}

} // namespace

int ReceiveThreadProc(const ReceiveJob& job)
{
    job.post(ReceiveStarted);
    CStores& stores = *job.stores;
    std::unique_ptr<CPop3Client> pop3 =
        job.makeClient ? job.makeClient(job)
                       : std::make_unique<CPop3Client>(job.server, job.login, job.password);
    const int countBefore = stores.mailbox.GetCount();
    const PendingDeletions pendingFile(stores.mailbox.GetFileName() + kPendingDeletionsSuffix, job.server,
                                       job.login);
    Fetch fetch;
    bool connected = pop3->Connect();
    if (!connected)
        job.report(MailFailureText(MailTask::Fetch, pop3->GetError()));
    else
    {
        job.post(ReceiveConnected);
        try
        {
            const int count = pop3->GetMessageCount();
            // A server without unique ids is fetched as it always was.
            if (count > 0 && pendingFile.IsUsable() && pop3->GetUniqueIds(fetch.ids))
                fetch.pending = pendingFile.Load();
            if (pop3->IsSessionLost())
                job.report(MailFailureText(MailTask::Count, pop3->GetError()));
            else
                TakeMessages(job, *pop3, count, fetch);
        }
        catch (const std::exception& error)
        {
            // No more ids or the configuration cannot be written: keep what
            // was taken so far, leave the rest on the server.
            job.report(error.what());
        }
    }

    // The server deletes the messages when it answers QUIT, so they must be on
    // disk before that. The deletions are marked while the stores are being
    // written: only this thread talks to the server meanwhile, and only the
    // saving one touches the stores.
    const auto save = [&stores, countBefore] { return SaveStores(stores, countBefore); };
    std::future<SaveResult> saving;
    try
    {
        saving = std::async(std::launch::async, save);
    }
    catch (const std::system_error&)
    {
        saving = std::async(std::launch::deferred, save); // no thread to spare: saved below
    }
    // On a broken connection the deletions could only fail once more.
    std::set<int> deleted;
    const MailError deleteFailure =
        connected && !pop3->IsSessionLost() ? DeleteMessages(*pop3, fetch.toDelete, deleted) : MailError();
    const SaveResult saved = saving.get();
    if (deleteFailure.kind != MailErrorKind::None)
        job.report(MailFailureText(MailTask::Delete, deleteFailure));
    for (const std::string& error : saved.errors)
        job.report(error);

    if (connected)
    {
        if (saved.mailboxSaved)
        {
            // Until the server confirms QUIT, the messages stored now may stay
            // there: their ids are on disk first, so that a lost answer does
            // not make the next fetch store them a second time.
            std::set<std::string> remembered = fetch.pending;
            remembered.insert(fetch.storedIds.begin(), fetch.storedIds.end());
            if (!fetch.storedIds.empty())
                pendingFile.Save(remembered);
            if (pop3->Disconnect() && !fetch.ids.empty() && !remembered.empty())
                pendingFile.Save(StillPending(fetch, remembered, deleted));
        }
        else if (pop3->Rset())
            pop3->Disconnect();
        else
            pop3->Abort();
    }
    if (!fetch.skipped.empty())
        job.report(SkippedText(fetch.skipped));
    job.post(ReceiveFinished);
    return 0;
}
