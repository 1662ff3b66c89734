#include "mail/NewMailCheck.h"

#include "mail/ImapClient.h"
#include "mail/ImapReceive.h"
#include "mail/Pop3Client.h"

#include <map>

namespace
{

// POP3: every message a fetch would take. Without unique ids a fetch takes
// everything, unless the account keeps its mail on the server, when it
// takes nothing at all.
WaitingMail WaitingByPop3(CPop3Client& pop3, const NewMailAccount& account, std::size_t peekLimit)
{
    WaitingMail waiting;
    const int count = pop3.GetMessageCount();
    if (count < 0)
        return waiting;
    std::map<int, std::string> ids;
    const bool haveIds = count > 0 && pop3.GetUniqueIds(ids);
    if (pop3.IsSessionLost())
        return waiting;
    waiting.reached = true;
    if (!haveIds && account.keepOnServer)
        return waiting;
    for (int number = 1; number <= count && waiting.senders.size() < peekLimit; ++number)
    {
        const auto id = ids.find(number);
        if (haveIds && id != ids.end() && account.storedIds.count(id->second) != 0)
            continue;
        std::string sender;
        if (pop3.GetMessageSender(number, sender))
            waiting.senders.push_back(sender);
        else if (pop3.IsSessionLost())
            break;
    }
    return waiting;
}

// IMAP: the messages above what was stored, INBOX only examined. When the
// server gave INBOX a new UIDVALIDITY, the stored ones are known by their
// Message-ID, as the fetch knows them.
WaitingMail WaitingByImap(CImapClient& imap, const NewMailAccount& account, std::size_t peekLimit)
{
    WaitingMail waiting;
    if (!imap.ExamineInbox())
        return waiting;
    const ImapSeen seen = account.imapMemoryUsable ? account.imapSeen : ImapSeen();
    const bool sameMailbox = seen.uidValidity != 0 && seen.uidValidity == imap.GetUidValidity();
    // Moving, INBOX holds only what is new and what an earlier move left behind.
    const std::uint32_t from = sameMailbox && !account.moveToVimloFolder ? seen.lastUid + 1 : 1;
    std::vector<std::uint32_t> uids;
    if (!imap.SearchUids(from, uids))
        return waiting;
    std::vector<std::uint32_t> notStored;
    for (const std::uint32_t uid : uids)
        if (!sameMailbox || !seen.IsDone(uid))
            notStored.push_back(uid);
    const bool byKey = !sameMailbox && !seen.keys.empty();
    if (notStored.size() > peekLimit && !byKey)
        notStored.resize(peekLimit);
    std::map<std::uint32_t, std::string> headers;
    if (!imap.FetchHeaderFields(notStored, byKey ? "FROM MESSAGE-ID" : "FROM", headers))
        return waiting;
    waiting.reached = true;
    const std::set<std::string> keys(seen.keys.begin(), seen.keys.end());
    for (const auto& [uid, header] : headers)
    {
        if (waiting.senders.size() >= peekLimit)
            break;
        if (byKey && keys.count(ImapMessageKey(header)) != 0)
            continue;
        CInternetMessage parsed;
        parsed.m_headerText = header;
        parsed.ParseHeaders();
        if (!parsed.m_sender.empty())
            waiting.senders.push_back(parsed.m_sender);
    }
    return waiting;
}

WaitingMail CheckAccount(const NewMailJob& job, const NewMailAccount& account, CNewMailChannel& channel)
{
    if (IsImapServer(account.server))
    {
        std::unique_ptr<CImapClient> imap =
            job.makeImapClient
                ? job.makeImapClient(account)
                : std::make_unique<CImapClient>(account.server, account.login, account.password);
        if (!job.makeImapClient)
            imap->SetSocketFactory(platform::TcpSocketFactory(job.limits));
        imap->SetStopToken(channel.Token());
        if (!imap->Connect())
            return {};
        WaitingMail waiting = WaitingByImap(*imap, account, job.peekLimit);
        if (!imap->IsSessionLost())
            imap->Disconnect();
        return waiting;
    }
    std::unique_ptr<CPop3Client> pop3 =
        job.makeClient ? job.makeClient(account)
                       : std::make_unique<CPop3Client>(account.server, account.login, account.password);
    if (!job.makeClient)
        pop3->SetSocketFactory(platform::TcpSocketFactory(job.limits));
    pop3->SetStopToken(channel.Token());
    if (!pop3->Connect())
        return {};
    WaitingMail waiting = WaitingByPop3(*pop3, account, job.peekLimit);
    // Nothing was marked for deletion: QUIT leaves the mailbox as it was.
    if (!pop3->IsSessionLost())
        pop3->Disconnect();
    return waiting;
}

} // namespace

int NewMailCheckProc(NewMailJob job, std::shared_ptr<CNewMailChannel> channel)
{
    NewMailResult result;
    for (const NewMailAccount& account : job.accounts)
    {
        if (channel->IsStopped())
            break;
        result.push_back(CheckAccount(job, account, *channel));
    }
    // A stopped check hands nothing over: what it found may be half.
    if (!channel->IsStopped())
        channel->Deliver(std::move(result), NewMailChecked);
    channel->End();
    return 0;
}
