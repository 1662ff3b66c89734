#include "mail/ImapReceive.h"

#include "mail/ImapClient.h"
#include "mail/ServerText.h"
#include "model/HeldHeaders.h"
#include "model/MimeText.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace
{

// A batch of messages fetched in one command ends after this many, or once
// their sizes add up to this many bytes.
constexpr std::size_t kBatchMessages = 64;
constexpr std::uint64_t kBatchBytes = 1024 * 1024;

// Who sent a message left on the server and how large it is.
std::string DescribeMessage(CImapClient& imap, const ImapMessage& message)
{
    std::map<std::uint32_t, std::string> headers;
    CInternetMessage parsed;
    if (!imap.IsSessionLost() && imap.FetchHeaders({message.uid}, headers) && headers.count(message.uid) != 0)
    {
        parsed.m_headerText = headers[message.uid];
        parsed.ParseHeaders();
    }
    const std::string sender = parsed.m_sender.empty() ? kUnknownSender : parsed.m_sender;
    return "Fra " + sender + ", " + SizeText(message.size);
}

// What one fetch came to on the server.
struct ImapFetch
{
    ImapSeen next;                     // the side file after the fetch
    std::vector<std::uint32_t> toMark; // to mark \Seen (or move) once the mail is saved
};

// Lists INBOX, takes what was not stored before and works out what the side
// file is to hold. False when the listing failed (the side file stays).
bool TakeMessages(CReceiveChannel& channel, CImapClient& imap, const ReceiveJob& job, const ImapSeen& seen,
                  ImapFetch& fetch, ReceivedMail& mail)
{
    const bool sameMailbox = seen.uidValidity != 0 && seen.uidValidity == imap.GetUidValidity();
    // Moving, INBOX holds what is new and what an earlier move left behind.
    const std::uint32_t from = sameMailbox && !job.moveToVimloFolder ? seen.lastUid + 1 : 1;
    std::vector<ImapMessage> listed;
    if (!imap.ListMessages(from, listed))
    {
        mail.failures.push_back({MailTask::Count, imap.GetError()});
        return false;
    }

    // Stored before: known by UID in the same mailbox, else by Message-ID
    // (an account never fetched from has none to compare).
    std::set<std::uint32_t> before;
    std::unordered_set<std::string> keys(seen.keys.begin(), seen.keys.end());
    if (sameMailbox)
    {
        for (const ImapMessage& message : listed)
            if (seen.IsDone(message.uid))
                before.insert(message.uid);
    }
    else if (!listed.empty() && !seen.keys.empty())
    {
        std::vector<std::uint32_t> uids;
        for (const ImapMessage& message : listed)
            uids.push_back(message.uid);
        std::map<std::uint32_t, std::string> headers;
        if (!imap.FetchHeaders(uids, headers))
        {
            mail.failures.push_back({MailTask::Count, imap.GetError()});
            return false;
        }
        for (const auto& [uid, header] : headers)
            if (keys.count(ImapMessageKey(header)) != 0)
                before.insert(uid);
    }

    fetch.next.uidValidity = imap.GetUidValidity();
    fetch.next.keys = seen.keys;
    // What is stored but was never marked: found again in INBOX, or left
    // unmarked by a connection that broke after an earlier fetch was saved.
    std::set<std::uint32_t> toMark = before;
    if (sameMailbox && !job.moveToVimloFolder)
        toMark.insert(seen.unmarked.begin(), seen.unmarked.end());
    mail.idsToReserve = static_cast<std::uint32_t>(listed.size() - before.size());
    std::set<std::uint32_t> stored = before;
    const auto take = [&](std::uint32_t uid, CInternetMessage& taken)
    {
        if (!stored.insert(uid).second)
            return; // sent twice
        const std::string key = ImapMessageKey(taken.m_headerText);
        if (keys.insert(key).second)
            fetch.next.keys.push_back(key);
        mail.messages.push_back(FetchedMessage{
            std::move(taken.m_sender), static_cast<std::uint32_t>(taken.m_date), std::move(taken.m_body),
            MimeHeaderLines(taken.m_headerText), HeldHeaderLines(taken.m_headerText)});
        toMark.insert(uid);
    };
    // In batches, one command each: a round trip per message would cost more
    // than the messages themselves on a distant server.
    for (std::size_t next = 0; next < listed.size() && !imap.IsSessionLost();)
    {
        if (channel.IsTakingStopped())
            break;
        std::vector<std::uint32_t> batch;
        std::vector<ImapMessage> asked;
        std::uint64_t bytes = 0;
        for (; next < listed.size() && batch.size() < kBatchMessages && bytes < kBatchBytes; ++next)
        {
            const ImapMessage& message = listed[next];
            if (before.count(message.uid) != 0)
                continue;
            if (message.size > imap.ReplyLimit())
            {
                // Left on the server, and tried again next time.
                mail.skipped.push_back(DescribeMessage(imap, message));
                continue;
            }
            batch.push_back(message.uid);
            asked.push_back(message);
            bytes += message.size;
        }
        if (batch.empty())
            continue;
        imap.FetchMessages(batch, take);
        if (imap.IsSessionLost())
        {
            mail.failures.push_back({MailTask::Fetch, imap.GetError()});
            break;
        }
        // What the server did not give (refused, too large after all, gone)
        // stays there.
        for (const ImapMessage& message : asked)
            if (stored.count(message.uid) == 0 && !imap.IsSessionLost())
                mail.skipped.push_back(DescribeMessage(imap, message));
    }
    if (imap.IsSessionLost() && mail.failures.empty())
        mail.failures.push_back({MailTask::Fetch, imap.GetError()});

    // Every message up to the first one not stored is done with; the stored
    // ones above it are kept by UID.
    std::uint32_t last = sameMailbox ? seen.lastUid : 0;
    const auto notStored =
        std::find_if(listed.begin(), listed.end(),
                     [&](const ImapMessage& message) { return stored.count(message.uid) == 0; });
    if (notStored != listed.end())
        last = std::max(last, notStored->uid - 1);
    else if (!listed.empty())
        last = std::max(last, listed.back().uid);
    fetch.next.lastUid = last;
    for (const std::uint32_t uid : stored)
        if (uid > last)
            fetch.next.doneUids.insert(uid);
    if (sameMailbox)
        for (const std::uint32_t uid : seen.doneUids)
            if (uid > last)
                fetch.next.doneUids.insert(uid);
    // Until the server is told, the side file on disk says they are unmarked.
    fetch.next.unmarked = toMark;
    fetch.toMark.assign(toMark.begin(), toMark.end());
    return true;
}

} // namespace

bool IsImapServer(const std::string& serverText)
{
    MailServer server;
    return ParseServerText(serverText, MailProtocol::Pop3, server) == ServerTextProblem::None && server.imap;
}

void ReceiveByImap(const ReceiveJob& job, CReceiveChannel& channel)
{
    std::unique_ptr<CImapClient> imap =
        job.makeImapClient ? job.makeImapClient(job)
                           : std::make_unique<CImapClient>(job.server, job.login, job.password);
    if (!job.makeImapClient)
        imap->SetSocketFactory(platform::TcpSocketFactory(job.limits));
    imap->SetStopToken(channel.Token());
    const ImapMemory memory(job.imapMemoryFile, job.server, job.login);
    const ImapSeen seen = memory.IsUsable() ? memory.Load() : ImapSeen();

    ReceivedMail mail;
    ImapFetch fetch;
    const bool connected = imap->Connect();
    if (!connected)
        mail.failures.push_back({MailTask::Fetch, imap->GetError()});
    else
    {
        channel.Post(ReceiveConnected);
        if (!imap->SelectInbox())
            mail.failures.push_back({MailTask::Count, imap->GetError()});
        else if (TakeMessages(channel, *imap, job, seen, fetch, mail) && memory.IsUsable() &&
                 fetch.next != seen)
            mail.imapSeen = fetch.next;
    }
    mail.awaitsAnswer = connected;
    channel.Deliver(std::move(mail), ReceiveFetched);

    if (connected)
    {
        // The server hears about the messages only once they are on disk.
        switch (channel.WaitForAnswer())
        {
        case FinishWith::Quit:
            if (!fetch.toMark.empty() && !imap->IsSessionLost())
            {
                const bool told = job.moveToVimloFolder ? imap->MoveTo(fetch.toMark, kVimloFolder)
                                                        : imap->MarkSeen(fetch.toMark);
                // The window thread has saved the side file with them unmarked.
                if (told && memory.IsUsable())
                {
                    fetch.next.unmarked.clear();
                    memory.Save(fetch.next);
                }
            }
            imap->Disconnect();
            break;
        case FinishWith::Rset:
            imap->Disconnect();
            break;
        case FinishWith::Abort:
            imap->Abort();
            break;
        }
    }
    imap.reset();
    channel.End(ReceiveFinished);
}
