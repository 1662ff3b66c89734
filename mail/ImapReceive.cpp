#include "mail/ImapReceive.h"

#include "mail/ImapClient.h"
#include "mail/ReceiveSkeleton.h"
#include "mail/ServerText.h"
#include "model/MimeText.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace
{

// The messages fetched in one command: at most this many, and no more once
// their sizes add up to this many bytes.
constexpr std::size_t kPieceMessages = 64;
constexpr std::uint64_t kPieceBytes = 1024 * 1024;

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

// The IMAP steps of a fetch: INBOX is listed once, what was not stored
// before is taken in batches, and once the last batch is saved the messages
// stored are marked \Seen, or moved into the folder "Vimlo".
class CImapReceive : public CReceiveProtocol
{
  public:
    explicit CImapReceive(const ReceiveJob& job)
        : m_job(job), m_memoryUsable(ImapMemory(job.imapMemoryFile, job.server, job.login).IsUsable()),
          m_seen(m_memoryUsable ? job.imapSeen : ImapSeen()), m_written(m_seen)
    {
        m_imap = job.makeImapClient ? job.makeImapClient(job)
                                    : std::make_unique<CImapClient>(job.server, job.login, job.password);
        if (!job.makeImapClient)
            m_imap->SetSocketFactory(platform::TcpSocketFactory(job.limits));
    }

    CImapClient& Client() { return *m_imap; }

    bool Connect(ReceivedMail& mail) override
    {
        if (m_job.oauth)
            return ConnectSignedIn(
                *m_imap, *m_job.oauth, [this] { return m_imap->Connect(); }, mail);
        if (m_imap->Connect())
            return true;
        mail.failures.push_back({MailTask::Fetch, m_imap->GetError()});
        return false;
    }

    // Lists INBOX and finds what was stored before. False when the listing
    // failed (the side file stays) or nothing is new.
    bool Start(ReceivedMail& mail) override
    {
        if (!m_imap->SelectInbox())
        {
            mail.failures.push_back({MailTask::Count, m_imap->GetError()});
            return false;
        }
        m_sameMailbox = m_seen.uidValidity != 0 && m_seen.uidValidity == m_imap->GetUidValidity();
        // Moving, INBOX holds what is new and what an earlier move left behind.
        const std::uint32_t from = m_sameMailbox && !m_job.moveToVimloFolder ? m_seen.lastUid + 1 : 1;
        if (!m_imap->ListMessages(from, m_listed))
        {
            mail.failures.push_back({MailTask::Count, m_imap->GetError()});
            return false;
        }

        // Stored before: known by UID in the same mailbox, else by Message-ID
        // (an account never fetched from has none to compare).
        m_keys.insert(m_seen.keys.begin(), m_seen.keys.end());
        if (m_sameMailbox)
        {
            for (const ImapMessage& message : m_listed)
                if (m_seen.IsDone(message.uid))
                    m_before.insert(message.uid);
        }
        else if (!m_listed.empty() && !m_seen.keys.empty())
        {
            std::vector<std::uint32_t> uids;
            for (const ImapMessage& message : m_listed)
                uids.push_back(message.uid);
            std::map<std::uint32_t, std::string> headers;
            if (!m_imap->FetchHeaders(uids, headers))
            {
                mail.failures.push_back({MailTask::Count, m_imap->GetError()});
                return false;
            }
            for (const auto& [uid, header] : headers)
                if (m_keys.count(ImapMessageKey(header)) != 0)
                    m_before.insert(uid);
        }
        m_listedOk = true;
        m_next.uidValidity = m_imap->GetUidValidity();
        m_next.keys = m_seen.keys;
        m_next.moveFailureTold = m_seen.moveFailureTold;
        // What is stored but was never marked: found again in INBOX, or left
        // unmarked by a connection that broke after an earlier fetch was saved.
        m_toMark = m_before;
        if (m_sameMailbox && !m_job.moveToVimloFolder)
            m_toMark.insert(m_seen.unmarked.begin(), m_seen.unmarked.end());
        m_stored = m_before;
        return m_listed.size() > m_before.size();
    }

    bool TakeBatch(CReceiveChannel& channel, ReceivedMail& mail) override
    {
        const auto take = [&](std::uint32_t uid, CInternetMessage& taken)
        {
            if (!m_stored.insert(uid).second)
                return; // sent twice
            const std::string key = ImapMessageKey(taken.m_headerText);
            if (m_keys.insert(key).second)
                m_next.keys.push_back(key);
            FetchedMessage& message =
                mail.messages.emplace_back(TakeFetched(taken, !m_job.parentCopy.empty()));
            message.uid = uid;
            message.key = key;
            m_toMark.insert(uid);
        };
        // In pieces, one command each: a round trip per message would cost
        // more than the messages themselves on a distant server.
        std::uint64_t taken = 0;
        while (m_position < m_listed.size() && !m_imap->IsSessionLost())
        {
            if (channel.IsTakingStopped() || mail.messages.size() >= m_job.batchMessages ||
                taken >= m_job.batchBytes)
                return true;
            std::vector<std::uint32_t> piece;
            std::vector<ImapMessage> asked;
            std::uint64_t bytes = 0;
            for (; m_position < m_listed.size() && piece.size() < kPieceMessages && bytes < kPieceBytes &&
                   mail.messages.size() + piece.size() < m_job.batchMessages &&
                   taken + bytes < m_job.batchBytes;
                 ++m_position)
            {
                const ImapMessage& message = m_listed[m_position];
                if (m_before.count(message.uid) != 0)
                    continue;
                if (message.size > m_imap->ReplyLimit())
                {
                    // Left on the server, and tried again next time.
                    mail.skipped.push_back(DescribeMessage(*m_imap, message));
                    continue;
                }
                piece.push_back(message.uid);
                asked.push_back(message);
                bytes += message.size;
            }
            taken += bytes;
            if (piece.empty())
                continue;
            m_imap->FetchMessages(piece, take);
            if (m_imap->IsSessionLost())
            {
                mail.failures.push_back({MailTask::Fetch, m_imap->GetError()});
                m_lossTold = true;
                return false;
            }
            // What the server did not give (refused, too large after all,
            // gone) stays there.
            for (const ImapMessage& message : asked)
                if (m_stored.count(message.uid) == 0 && !m_imap->IsSessionLost())
                    mail.skipped.push_back(DescribeMessage(*m_imap, message));
        }
        return false;
    }

    // Works out what the side file is to hold once this batch is saved.
    void Seal(ReceivedMail& mail, bool) override
    {
        if (m_imap->IsSessionLost() && !m_lossTold && m_listedOk)
        {
            mail.failures.push_back({MailTask::Fetch, m_imap->GetError()});
            m_lossTold = true;
        }
        if (!m_listedOk)
            return;
        // Every message up to the first one not stored is done with; the
        // stored ones above it are kept by UID.
        std::uint32_t last = m_sameMailbox ? m_seen.lastUid : 0;
        const auto notStored =
            std::find_if(m_listed.begin(), m_listed.end(),
                         [&](const ImapMessage& message) { return m_stored.count(message.uid) == 0; });
        if (notStored != m_listed.end())
            last = std::max(last, notStored->uid - 1);
        else if (!m_listed.empty())
            last = std::max(last, m_listed.back().uid);
        m_next.lastUid = last;
        m_next.doneUids.clear();
        for (const std::uint32_t uid : m_stored)
            if (uid > last)
                m_next.doneUids.insert(uid);
        if (m_sameMailbox)
            for (const std::uint32_t uid : m_seen.doneUids)
                if (uid > last)
                    m_next.doneUids.insert(uid);
        // Until the server is told, the side file on disk says they are unmarked.
        m_next.unmarked = m_toMark;
        if (m_memoryUsable && m_next != m_written)
            mail.imapSeen = m_next;
    }

    void Saved() override { m_written = m_next; }

    void End(FinishWith how, CReceiveChannel& channel) override
    {
        // The server hears about the messages only once they are on disk.
        switch (how)
        {
        case FinishWith::Quit:
            if (!m_toMark.empty() && !m_imap->IsSessionLost())
            {
                const std::vector<std::uint32_t> uids(m_toMark.begin(), m_toMark.end());
                const bool told = m_job.moveToVimloFolder ? MoveToVimlo(uids) : m_imap->MarkSeen(uids);
                // The window thread has saved the side file with them
                // unmarked; it writes it again without them.
                if (told && m_memoryUsable)
                {
                    m_next.unmarked.clear();
                    m_next.moveFailureTold = false;
                    channel.SetFinished({std::nullopt, m_next, std::nullopt});
                }
                else if (!told && m_job.moveToVimloFolder && !m_imap->IsSessionLost())
                    channel.SetFinished({std::nullopt, std::nullopt, m_imap->GetError()});
            }
            m_imap->Disconnect();
            break;
        case FinishWith::Rset:
            // What earlier batches stored is in the side file as unmarked:
            // the next fetch tells the server.
            m_imap->Disconnect();
            break;
        case FinishWith::Abort:
            m_imap->Abort();
            break;
        }
    }

  private:
    // Into the folder "Vimlo" under the server's personal namespace.
    bool MoveToVimlo(const std::vector<std::uint32_t>& uids)
    {
        std::string folder;
        return m_imap->PersonalFolderName(kVimloFolder, folder) && m_imap->MoveTo(uids, folder);
    }

    const ReceiveJob& m_job;
    std::unique_ptr<CImapClient> m_imap;
    bool m_memoryUsable;
    ImapSeen m_seen;    // the side file before the fetch
    ImapSeen m_written; // the side file as the last saved batch left it
    ImapSeen m_next;    // the side file after the batch in hand
    bool m_sameMailbox = false;
    bool m_listedOk = false;
    bool m_lossTold = false; // the broken connection is told once
    std::vector<ImapMessage> m_listed;
    std::size_t m_position = 0;       // the next of m_listed to look at
    std::set<std::uint32_t> m_before; // stored by earlier fetches
    std::set<std::uint32_t> m_stored; // stored before or now
    std::set<std::uint32_t> m_toMark; // to mark \Seen (or move) once the mail is saved
    std::unordered_set<std::string> m_keys;
};

} // namespace

bool IsImapServer(const std::string& serverText)
{
    MailServer server;
    return ParseServerText(serverText, MailProtocol::Pop3, server) == ServerTextProblem::None && server.imap;
}

void ReceiveByImap(const ReceiveJob& job, CReceiveChannel& channel)
{
    {
        CImapReceive imap(job);
        imap.Client().SetStopToken(channel.Token());
        RunReceive(imap, channel);
    }
    channel.End(ReceiveFinished);
}
