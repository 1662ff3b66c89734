#include "mail/ReceiveSkeleton.h"

bool ConnectSignedIn(MailClient& client, OAuthAccount account, const std::function<bool()>& connect,
                     ReceivedMail& mail)
{
    MailError error;
    const bool connected = ConnectWithToken(client, account, connect, error);
    if (account.renewed)
        mail.renewedSignIn = account;
    if (!connected)
        mail.failures.push_back({MailTask::Fetch, error});
    return connected;
}

void RunReceive(CReceiveProtocol& protocol, CReceiveChannel& channel)
{
    ReceivedMail mail;
    if (!protocol.Connect(mail))
    {
        channel.Deliver(std::move(mail), ReceiveFetched);
        return;
    }
    channel.Post(ReceiveConnected);
    bool more = protocol.Start(mail);
    for (;;)
    {
        if (more && !channel.IsTakingStopped())
            more = protocol.TakeBatch(channel, mail);
        const bool last = !more || channel.IsTakingStopped();
        protocol.Seal(mail, last);
        mail.idsToReserve = static_cast<std::uint32_t>(mail.messages.size());
        mail.awaitsAnswer = true;
        channel.Deliver(std::move(mail), ReceiveFetched);
        const FinishWith answer = channel.WaitForAnswer();
        if (last || answer != FinishWith::Quit)
        {
            protocol.End(answer, channel);
            return;
        }
        protocol.Saved();
        mail = ReceivedMail();
    }
}
