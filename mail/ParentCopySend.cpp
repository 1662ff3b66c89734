#include "mail/ParentCopySend.h"

#include "mail/InternetMessage.h"
#include "mail/ParentCopyMail.h"
#include "mail/Smtp.h"
#include "model/Stores.h"

ParentCopyJob MakeParentCopyJob(const CStores& stores, const CEmail& copy)
{
    ParentCopyJob job;
    job.m_strFrom = copy.GetFrom();
    job.m_strTo = copy.GetTo();
    job.m_strCopy = copy.GetBody();
    const std::int64_t id = stores.users.FindIdByEmail(copy.GetFrom());
    if (const CUser* child = id < 0 ? nullptr : stores.users.FindById(static_cast<std::uint32_t>(id)))
    {
        job.m_strServer = child->GetSmtpServer();
        job.m_strLogin = child->GetLogin();
        job.m_strPassword = child->GetPassword();
    }
    if (job.m_strServer.empty())
        job.m_strServer = stores.session.GetSmtpServer();
    return job;
}

int SendParentCopyThreadProc(ParentCopyJob job, std::shared_ptr<CSendChannel> channel)
{
    CSendChannel& owner = *channel;
    owner.Post(kSendStarted);

    SendResult result;
    {
        CSMTP smtp(job.m_strServer, job.m_strLogin, job.m_strPassword);
        smtp.SetSocketFactory(job.m_socketFactory ? job.m_socketFactory
                                                  : platform::TcpSocketFactory(job.m_limits));
        smtp.SetStopToken(owner.Token());
        CInternetMessage message;
        message.m_sender = job.m_strFrom;
        message.AddRecipient(job.m_strTo, std::string());
        if (!ParentCopyToMessage(job.m_strCopy, message))
            result.failure = {MailErrorKind::Input, "Not a copy for a parent"};
        else if (!smtp.Connect())
            result.failure = smtp.GetError();
        else
        {
            owner.Post(kSendConnected);
            if (!smtp.SendMail(message))
                result.failure = smtp.GetError();
            else
            {
                result.delivered = true;
                owner.Post(kSendAccepted);
                smtp.Disconnect();
            }
        }
    }
    const int code = result.delivered ? kSendComplete : kSendFailed;
    owner.Deliver(std::move(result), code);
    owner.End();
    return 0;
}
