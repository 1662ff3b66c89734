#include "mail/InternetMessage.h"
#include "mail/Smtp.h"
#include "mail/SendJob.h"

int SendThreadProc(SendJob job)
{
    CSendChannel& screen = *job.m_pScreen;
    screen.Post(kSendStarted);

    bool delivered = false;
    MailError failure;
    {
        CSMTP smtp(job.m_strServer, job.m_strLogin, job.m_strPassword);
        smtp.SetSocketFactory(screen.StoppableSockets(job.m_socketFactory ? job.m_socketFactory
                                                                          : platform::TcpSocketFactory()));
        CInternetMessage message;
        message.m_sender = job.m_strFrom;
        message.AddRecipientList(job.m_strTo);
        message.m_subject = "Vimlo mail";
        message.m_body = job.m_strOutgoing;

        if (!smtp.Connect())
            failure = smtp.GetError();
        else
        {
            screen.Post(kSendConnected);
            if (!smtp.SendMail(message))
                failure = smtp.GetError();
            else
            {
                delivered = true;
                screen.Post(kSendAccepted);
                // The server has the message: whatever it answers to QUIT, it
                // was delivered, and reporting a failure would make the child
                // send it again.
                smtp.Disconnect();
            }
        }
        // After a failed transfer the client's end still says QUIT, here,
        // before the screen hears that the thread is done.
    }
    if (delivered)
        screen.Post(kSendComplete);
    else
        screen.Fail(failure);
    return 0;
}
