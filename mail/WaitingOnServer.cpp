#include "mail/WaitingOnServer.h"

#include "mail/MakeNewMailJob.h"
#include "model/HeldMail.h"
#include "model/Stores.h"

void CWaitingOnServer::Take(const NewMailJob& job, const NewMailResult& result)
{
    for (std::size_t i = 0; i < job.accounts.size(); ++i)
    {
        const NewMailAccount& account = job.accounts[i];
        const std::string key = NewMailAccountKey(account.server, account.login);
        if (i < result.size() && result[i].reached)
            m_senders[key] = result[i].senders;
        else
            m_senders.erase(key);
    }
}

void CWaitingOnServer::Forget(const std::string& server, const std::string& login)
{
    m_senders.erase(NewMailAccountKey(server, login));
}

int CWaitingOnServer::Count(const CStores& stores, const CUser& child) const
{
    int count = 0;
    const std::string address = child.GetEmail();
    for (int i = 0; i < stores.mailbox.GetCount(); ++i)
    {
        const CEmail* email = stores.mailbox.GetAt(i);
        if (!email->IsRead() && email->GetTo() == address)
            ++count;
    }
    const auto waiting =
        m_senders.find(NewMailAccountKey(ReceivingServerOf(stores, child), child.GetLogin()));
    if (waiting == m_senders.end())
        return count;
    const std::vector<std::string> friends = FriendAddresses(stores.users, child);
    for (const std::string& sender : waiting->second)
        if (!IsHeldSender(friends, sender, true) && !stores.held.GetBlocked().IsBlocked(address, sender))
            ++count;
    return count;
}
