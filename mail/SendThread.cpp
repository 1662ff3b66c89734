#include "mail/AnswerInvite.h"
#include "mail/InternetMessage.h"
#include "mail/OAuthAccount.h"
#include "mail/PictureMail.h"
#include "mail/SendJob.h"
#include "mail/SentCopy.h"
#include "mail/Smtp.h"

namespace
{

// The Message-ID line's value in a header block, angle brackets included.
std::string MessageIdOf(const std::string& headers)
{
    static const std::string kName = "\r\nMessage-ID: ";
    const std::size_t at = headers.find(kName);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + kName.size();
    return headers.substr(start, headers.find("\r\n", start) - start);
}

// The letter's copy in the account's folder for sent mail; the failure, or None.
MailError FileSentCopy(const SendJob& job, const CInternetMessage& message, const platform::StopToken& stop)
{
    CImapClient imap(job.m_sentCopy.server, job.m_sentCopy.login, job.m_sentCopy.password);
    imap.SetSocketFactory(job.m_socketFactory ? job.m_socketFactory
                                              : platform::TcpSocketFactory(job.m_limits));
    imap.SetStopToken(stop);
    return PutInSentFolder(imap, job.m_sentCopy.lookFirst, SubmittedMessage(message),
                           MessageIdOf(message.m_headerText));
}

} // namespace

int SendThreadProc(SendJob job, std::shared_ptr<CSendChannel> channel)
{
    CSendChannel& screen = *channel;
    screen.Post(kSendStarted);

    SendResult result;
    {
        CSMTP smtp(job.m_strServer, job.m_strLogin, job.m_strPassword);
        smtp.SetSocketFactory(job.m_socketFactory ? job.m_socketFactory
                                                  : platform::TcpSocketFactory(job.m_limits));
        smtp.SetStopToken(screen.Token());
        bool connected = false;
        if (job.m_oauth)
        {
            OAuthAccount account = *job.m_oauth;
            HttpOptions http;
            http.stop = screen.Token();
            connected = ConnectWithToken(
                smtp, account, [&smtp] { return smtp.Connect(); }, result.failure, http);
            if (account.renewed)
                result.renewedSignIn = account;
        }
        else
        {
            connected = smtp.Connect();
            if (!connected)
                result.failure = smtp.GetError();
        }
        if (connected)
        {
            screen.Post(kSendConnected);
            // The text goes 8-bit only to a server that said it takes that.
            const TextTransfer transfer =
                smtp.TakesEightBitMime() ? TextTransfer::EightBit : TextTransfer::SevenBit;
            const std::string unique = job.m_strUniqueText.empty() ? NewUniqueText() : job.m_strUniqueText;
            CInternetMessage message;
            message.m_sender = job.m_strFrom;
            message.AddRecipientList(job.m_strTo);
            if (!job.m_strBlindCopy.empty())
                message.AddBlindRecipient(job.m_strBlindCopy);
            message.m_subject = "Vimlo mail";
            PictureMail mail = job.m_bPlainOnly
                                   ? BuildPlainMail(job.m_strOutgoing, job.m_strFrom, unique, transfer)
                                   : BuildPictureMail(job.m_strOutgoing, job.m_arrPictures,
                                                      job.m_strSenderName, job.m_strFrom, unique,
                                                      AnswerInviteLine(job.m_strRecipientLanguage), transfer);
            message.m_extraHeaders = std::move(mail.headers);
            message.m_body = std::move(mail.body);
            if (!smtp.SendMail(message))
                result.failure = smtp.GetError();
            else
            {
                result.delivered = true;
                screen.Post(kSendAccepted);
                // The server has the message: whatever it answers to QUIT, it
                // was delivered, and reporting a failure would make the child
                // send it again.
                smtp.Disconnect();
                // The letter is out: a copy that cannot be filed is told, and
                // never makes it go again.
                if (job.m_sentCopy.Wanted())
                {
                    screen.Post(kSendFiling);
                    result.sentCopyFailure = FileSentCopy(job, message, screen.Token());
                }
            }
        }
        // After a failed transfer the client's end still says QUIT, here,
        // before the screen hears that the thread is done.
    }
    const int code = result.delivered ? kSendComplete : kSendFailed;
    screen.Deliver(std::move(result), code);
    screen.End();
    return 0;
}
