#include "mail/inbox/ReceiveThread.h"

#include "mail/Pop3Client.h"
#include "model/Stores.h"

#include <exception>
#include <future>
#include <system_error>
#include <vector>

namespace
{

// A profile for a sender nobody here knows: named by the address, not local,
// nobody's friend.
void AddUnknownSender(CStores& stores, const std::string& address, const std::string& language)
{
    auto user = std::make_unique<CUser>();
    CUser* added = stores.users.Add(std::move(user));
    added->SetName(address);
    added->SetEmail(address);
    added->SetLanguage(language);
    added->SetLocal(false, 0);
}

// Takes messages 1 to `count` into the mailbox, in order. It stops at the
// first message it cannot take, and when the program ends.
void TakeMessages(const ReceiveJob& job, CPop3Client& pop3, int count)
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
        CInternetMessage message;
        if (!pop3.RetrieveMessage(i, message))
        {
            job.report(MailFailureMessage(kMailNotFetched, pop3.GetErrorText()));
            return;
        }
        if (stores.users.FindIdByEmail(message.m_sender) < 0)
            AddUnknownSender(stores, message.m_sender, job.language);

        auto email = std::make_unique<CEmail>();
        email->SetRead(false);
        email->SetTo(job.to);
        email->SetFrom(message.m_sender);
        email->SetTime(static_cast<std::uint32_t>(message.m_date));
        email->SetBody(std::move(message.m_body));
        email->DecodeSymbols(stores.session, stores.languages, stores.symbols);
        stores.mailbox.AddWithReservedId(std::move(email), nextId++);
    }
}

// Marks messages 1 to `count` for deletion; the server deletes them only at
// QUIT. Returns the first failure's text, or nothing.
std::string DeleteMessages(CPop3Client& pop3, int count)
{
    std::string failure;
    for (int i = 1; i <= count; ++i)
    {
        if (!pop3.DeleteMessage(i) && failure.empty())
            failure = pop3.GetErrorText();
    }
    return failure;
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

std::string MailFailureMessage(const char* message, const std::string& reason)
{
    return reason.empty() ? std::string(message) : std::string(message) + "\n\n(" + reason + ")";
}

int ReceiveThreadProc(const ReceiveJob& job)
{
    job.post(ReceiveStarted);
    CStores& stores = *job.stores;
    std::unique_ptr<CPop3Client> pop3 =
        job.makeClient ? job.makeClient(job)
                       : std::make_unique<CPop3Client>(job.server, job.login, job.password);
    const int countBefore = stores.mailbox.GetCount();
    bool connected = pop3->Connect();
    if (!connected)
        job.report(MailFailureMessage(kMailNotFetched, pop3->GetErrorText()));
    else
    {
        job.post(ReceiveConnected);
        try
        {
            TakeMessages(job, *pop3, pop3->GetMessageCount());
        }
        catch (const std::exception& error)
        {
            // No more ids or the configuration cannot be written: keep what
            // was taken so far, leave the rest on the server.
            job.report(error.what());
        }
    }
    // The messages taken are the first ones on the server, one e-mail each.
    const int taken = stores.mailbox.GetCount() - countBefore;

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
    const std::string deleteFailure = connected ? DeleteMessages(*pop3, taken) : std::string();
    const SaveResult saved = saving.get();
    if (!deleteFailure.empty())
        job.report(MailFailureMessage(kMailNotDeleted, deleteFailure));
    for (const std::string& error : saved.errors)
        job.report(error);

    if (connected)
    {
        if (saved.mailboxSaved)
            pop3->Disconnect();
        else if (pop3->Rset())
            pop3->Disconnect();
        else
            pop3->Abort();
    }
    job.post(ReceiveFinished);
    return 0;
}
