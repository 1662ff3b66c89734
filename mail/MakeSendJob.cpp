#include "mail/MakeSendJob.h"

#include "mail/ImapReceive.h"
#include "mail/MailProviders.h"
#include "mail/ParentCopyAddress.h"
#include "model/Stores.h"

SentCopyAccount SentCopyAccountFor(const CStores& stores, const CUser* sender, const std::string& smtpServer)
{
    SentCopyAccount account;
    std::string receiving = sender != nullptr ? sender->GetPop3Server() : std::string();
    if (receiving.empty())
        receiving = stores.session.GetPop3Server();
    if (!IsImapServer(receiving))
        return account;
    const std::vector<MailProvider> providers =
        LoadMailProviders(stores.session.GetShippedFolder() + kMailProvidersFile).providers;
    for (const std::string& server : {smtpServer, receiving})
    {
        const MailProvider* provider = FindMailProvider(providers, server);
        if (provider != nullptr && provider->filesSentMail)
            return account;
    }
    account.server = receiving;
    if (sender != nullptr)
    {
        account.login = sender->GetLogin();
        account.password = sender->GetPassword();
    }
    return account;
}

SendJob MakeSendJob(const CStores& stores)
{
    SendJob job;
    const CUser* sender = stores.session.GetCurrentUser();
    const CUser* recipient = stores.session.GetRecipient();
    if (sender != nullptr)
    {
        job.m_strServer = sender->GetSmtpServer();
        job.m_strLogin = sender->GetLogin();
        job.m_strPassword = sender->GetPassword();
        job.m_strFrom = sender->GetEmail();
        job.m_strSenderName = sender->GetName();
    }
    if (job.m_strServer.empty())
        job.m_strServer = stores.session.GetSmtpServer();
    if (sender != nullptr)
        job.m_oauth = LoadOAuthAccount(job.m_strLogin, SignInServer(stores, *sender));
    if (recipient != nullptr)
    {
        job.m_strTo = recipient->GetEmail();
        job.m_strRecipientLanguage = recipient->GetLanguage();
    }
    job.m_strBlindCopy = BlindCopyOf(stores, sender, job.m_strTo);
    job.m_strOutgoing = stores.session.GetMessageText();
    job.m_sentCopy = SentCopyAccountFor(stores, sender, job.m_strServer);
    return job;
}
