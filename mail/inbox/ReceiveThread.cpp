#include "mail/inbox/ReceiveThread.h"

#include "mail/Pop3Client.h"
#include "model/Stores.h"

#include <exception>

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

// Takes messages 1 to `count` into the mailbox, marking each for deletion.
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
            job.report(pop3.GetErrorText());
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

        if (!pop3.DeleteMessage(i))
            job.report(pop3.GetErrorText());
    }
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
    bool connected = pop3->Connect();
    if (!connected)
        job.report(pop3->GetErrorText());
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

    // The server deletes the messages when it answers QUIT: they must be on
    // disk before that.
    bool saved = true;
    try
    {
        stores.mailbox.Save();
    }
    catch (const std::exception& error)
    {
        saved = false;
        // Taken back, so that the next fetch does not file them twice.
        stores.mailbox.Truncate(countBefore);
        job.report(kMailNotSaved + std::string(error.what()));
    }
    if (saved)
    {
        try
        {
            stores.users.Save();
        }
        catch (const std::exception& error)
        {
            // The e-mails are kept; the new senders stay in memory for the next save.
            job.report(error.what());
        }
    }

    if (connected)
    {
        if (saved)
            pop3->Disconnect();
        else if (pop3->Rset())
            pop3->Disconnect();
        else
            pop3->Abort();
    }
    job.post(ReceiveFinished);
    return 0;
}
