#include "mail/MakeReceiveJob.h"

#include "mail/ImapMemory.h"
#include "mail/MailProviders.h"
#include "mail/ParentCopyAddress.h"
#include "mail/PendingDeletions.h"
#include "model/HeldMail.h"
#include "model/Stores.h"
#include "platform/settings/HeldMailSetting.h"
#include "platform/settings/MailAccountSettings.h"

ReceiveJob MakeReceiveJob(const CStores& stores, platform::SocketLimits limits)
{
    ReceiveJob job;
    const CUser* user = stores.session.GetCurrentUser();
    if (user != nullptr)
    {
        job.server = user->GetPop3Server();
        job.login = user->GetLogin();
        job.password = user->GetPassword();
        job.to = user->GetEmail();
        job.language = user->GetLanguage();
        job.friends = FriendAddresses(stores.users, *user);
        job.parentCopy = ParentCopyAddressOf(stores, *user);
        job.readerName = user->GetName();
    }
    job.holdStrangers = platform::LoadHoldStrangers(platform::HeldMailSettingReadPath());
    if (job.server.empty())
        job.server = stores.session.GetPop3Server();
    // The adult's choices for this account: leave POP3 mail on the server,
    // move IMAP mail into the folder "Vimlo".
    const platform::MailAccountChoice choice = platform::LoadMailAccountChoice(
        platform::MailAccountSettingsPath(), MailAccountKey(job.login, job.server));
    job.keepOnServer = choice.keepOnServer;
    job.oauth = LoadOAuthAccount(job.login, job.server);
    job.moveToVimloFolder = choice.moveToVimloFolder;
    job.pendingDeletionsFile = stores.mailbox.GetFileName() + kPendingDeletionsSuffix;
    job.imapMemoryFile = stores.mailbox.GetFileName() + kImapMemorySuffix;
    job.limits = limits;
    return job;
}
