#include "mail/ReceiveThread.h"

#include "mail/ImapReceive.h"
#include "mail/InternetMessage.h"
#include "mail/Pop3Receive.h"
#include "model/HeldHeaders.h"
#include "model/MimeText.h"

FetchedMessage TakeFetched(CInternetMessage& message, bool keepHeaderBlock)
{
    FetchedMessage fetched;
    fetched.sender = std::move(message.m_sender);
    fetched.time = static_cast<std::uint32_t>(message.m_date);
    fetched.body = std::move(message.m_body);
    fetched.mimeHeaders = MimeHeaderLines(message.m_headerText);
    fetched.heldHeaders = HeldHeaderLines(message.m_headerText);
    if (keepHeaderBlock)
        fetched.headerBlock = std::move(message.m_headerText);
    return fetched;
}

int ReceiveThreadProc(ReceiveJob job, std::shared_ptr<CReceiveChannel> channel)
{
    channel->Post(ReceiveStarted);
    if (IsImapServer(job.server))
        ReceiveByImap(job, *channel);
    else
        ReceiveByPop3(job, *channel);
    return 0;
}
