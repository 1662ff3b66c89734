#include "mail/MakeSendJob.h"

#include "mail/ParentCopyAddress.h"
#include "model/Stores.h"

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
    return job;
}
