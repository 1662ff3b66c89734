#include "mail/MakeNewMailJob.h"

#include "mail/ImapMemory.h"
#include "mail/MailProviders.h"
#include "mail/PendingDeletions.h"
#include "model/Stores.h"
#include "platform/settings/MailAccountSettings.h"

#include <set>

std::string ReceivingServerOf(const CStores& stores, const CUser& child)
{
    const std::string own = child.GetPop3Server();
    return own.empty() ? stores.session.GetPop3Server() : own;
}

std::string NewMailAccountKey(const std::string& server, const std::string& login)
{
    return server + '\t' + login;
}

NewMailJob MakeNewMailJob(const CStores& stores, platform::SocketLimits limits)
{
    NewMailJob job;
    job.limits = limits;
    const std::string pendingFile = stores.mailbox.GetFileName() + kPendingDeletionsSuffix;
    const std::string memoryFile = stores.mailbox.GetFileName() + kImapMemorySuffix;
    // Read only: a row about to be stored counts as stored when its e-mail is
    // here. The fetch, not the check, writes the side files.
    const IsStoredEmail isStored = [&stores](std::uint32_t emailId)
    { return stores.mailbox.FindById(emailId) != nullptr || stores.held.FindById(emailId) != nullptr; };
    std::set<std::string> seen;
    for (int i = 0; i < stores.users.GetCount(); ++i)
    {
        const CUser* child = stores.users.GetAt(i);
        if (!child->IsLocal())
            continue;
        NewMailAccount account;
        account.server = ReceivingServerOf(stores, *child);
        account.login = child->GetLogin();
        if (account.server.empty() || !seen.insert(NewMailAccountKey(account.server, account.login)).second)
            continue;
        account.password = child->GetPassword();
        account.storedIds = PendingDeletions(pendingFile, account.server, account.login).Load(isStored);
        const ImapMemory memory(memoryFile, account.server, account.login);
        account.imapMemoryUsable = memory.IsUsable();
        account.imapSeen = memory.Load(isStored);
        const platform::MailAccountChoice choice = platform::LoadMailAccountChoice(
            platform::MailAccountSettingsPath(), MailAccountKey(account.login, account.server));
        account.keepOnServer = choice.keepOnServer;
        account.moveToVimloFolder = choice.moveToVimloFolder;
        job.accounts.push_back(std::move(account));
    }
    return job;
}
