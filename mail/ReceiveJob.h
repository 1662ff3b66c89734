#pragma once
// What a screen and the receive worker hand each other (WorkerChannel.h):
// the job copied on the window thread, the messages taken, the result handed
// over before the server is told to delete anything, and the answer that
// tells the worker how to end the connection.

#include "mail/ImapMemory.h"
#include "mail/MailError.h"
#include "mail/OAuthAccount.h"
#include "mail/WorkerChannel.h"
#include "platform/net/Socket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CPop3Client;
class CImapClient;
class CInternetMessage;

// Progress codes posted to the inbox screen.
enum ReceiveProgress : int
{
    ReceiveStarted = 0,
    ReceiveConnected = 1,
    ReceiveFetched = 2, // the result is in the channel: apply it, save, answer
    ReceiveFinished = 3,
};

// The usual bounds of one batch of a fetch.
inline constexpr std::size_t kReceiveBatchMessages = 200;
inline constexpr std::uint64_t kReceiveBatchBytes = 32 * 1024 * 1024;

// Everything the worker needs, copied on the window thread when the fetch
// starts; the window thread keeps a copy to apply the result with.
struct ReceiveJob
{
    std::string server; // the reader's own POP3 or IMAP server, or the default one
    std::string login;
    std::string password;
    // The account's sign-in with its provider, when it has one: the clients
    // log in with its access token instead of the password.
    std::optional<OAuthAccount> oauth;
    std::string to;       // the reader's address: every fetched e-mail is filed under it
    std::string language; // given to new sender profiles
    // Mail from anyone whose address is not among `friends` waits for an
    // adult (CHeldMail), and makes no profile; mail without a usable sender
    // address always waits.
    bool holdStrangers = false;
    std::vector<std::string> friends; // the reader's friends' addresses
    // The reader's parent, who gets a copy of every letter fetched for the
    // reader and of every letter that waits for an adult; empty for none.
    // The messages then keep their header blocks until they are copied.
    std::string parentCopy;
    std::string readerName; // for the copy's text
    // The adult's choices for this account: POP3 leaves fetched mail on the
    // server (known again by its unique id), and IMAP moves fetched mail into
    // the folder "Vimlo" instead of leaving it, read, in the inbox.
    bool keepOnServer = false;
    bool moveToVimloFolder = false;
    // The mailbox's side file of unconfirmed deletions (PendingDeletions.h).
    std::string pendingDeletionsFile;
    // The time limits of the connection (Socket.h).
    platform::SocketLimits limits;
    // The mailbox's side file of what was fetched from IMAP accounts (ImapMemory.h).
    std::string imapMemoryFile;
    // What the side files hold for this account, read on the window thread
    // (ReadSideFiles): the POP3 unique ids stored before, and what was
    // fetched from the IMAP account.
    std::set<std::string> storedIds;
    ImapSeen imapSeen;
    // A fetch hands its messages over and has them saved in batches of at
    // most this many messages, ended once they add up to this many bytes,
    // so that what waits on the server is never all held at once.
    std::size_t batchMessages = kReceiveBatchMessages;
    std::uint64_t batchBytes = kReceiveBatchBytes;
    // Make the POP3 and the IMAP client; tests put scripted peers behind them.
    std::function<std::unique_ptr<CPop3Client>(const ReceiveJob&)> makeClient;
    std::function<std::unique_ptr<CImapClient>(const ReceiveJob&)> makeImapClient;
};

// One message as the server gave it.
struct FetchedMessage
{
    std::string sender; // the From address as written; empty when none
    std::uint32_t time = 0;
    std::string body;
    std::string mimeHeaders; // MimeHeaderLines of its header block
    // How the server knows it again: its POP3 unique id (empty without
    // UIDL), or its IMAP UID and key (ImapMessageKey).
    std::string uniqueId;
    std::uint32_t uid = 0;
    std::string key;
    std::string heldHeaders; // HeldHeaderLines of its header block: kept only if it waits for an adult
    std::string headerBlock; // the header block as it came, when a parent gets a copy
};

// The message as the mailbox keeps it, moved out of what the client read;
// with its whole header block for a copy when `keepHeaderBlock` is set.
FetchedMessage TakeFetched(CInternetMessage& message, bool keepHeaderBlock = false);

// What one batch of a fetch took, handed to the window thread before the
// server is told to delete anything.
struct ReceivedMail
{
    // Ids to reserve at once for the batch: one save of the id counter.
    std::uint32_t idsToReserve = 0;
    std::vector<FetchedMessage> messages; // in the server's order
    std::vector<MailFailure> failures;    // what failed on the server, in order
    std::string sideFileError;            // the side file of unique ids could not be read
    std::vector<std::string> skipped;     // one line per message left on the server
    // The account keeps its mail on the server, but the server gives no
    // unique ids to know it again by: nothing was taken.
    bool keepRefused = false;
    // The unique ids to keep in the side file before QUIT, when messages with
    // ids were stored now.
    std::set<std::string> rememberedIds;
    bool saveRememberedIds = false;
    // IMAP: what the account's side file is to hold once the mail is saved.
    std::optional<ImapSeen> imapSeen;
    // The worker holds the connection open until it is told how to end it.
    bool awaitsAnswer = false;
    // The sign-in with new tokens, for the window thread to keep.
    std::optional<OAuthAccount> renewedSignIn;
};

// How the window thread tells the worker to end the connection.
enum class FinishWith
{
    Quit, // the batch is on disk: on with the next, or after the last the server may delete what was marked
    Rset, // the mail could not be saved: deletions taken back, then QUIT
    Abort // the worker was stopped: the connection is dropped
};

// What the side files are to hold once the worker has ended the connection:
// written by the window thread, as every write of them is.
struct FinishedFetch
{
    std::optional<std::set<std::string>> storedIds; // POP3: what QUIT left undeleted
    std::optional<ImapSeen> imapSeen;               // IMAP: the server was told
    // IMAP: the messages could not be moved into "Vimlo": what failed.
    std::optional<MailError> moveFailure;
};

// The receive worker's channel: the contract of WorkerChannel.h, with the
// second half of the hand-off. The worker delivers its ReceivedMail
// (ReceiveFetched) and waits; the window thread applies and saves it and
// answers with Quit or Rset; the worker ends the connection so and posts
// ReceiveFinished.
class CReceiveChannel : public CWorkerChannel<ReceivedMail>
{
  public:
    using CWorkerChannel::CWorkerChannel;

    // From the window thread: take no more messages after the one in hand,
    // and then finish as usual (the mail taken is handed over and saved).
    void StopTaking() { m_bStopTaking = true; }
    void Answer(FinishWith how)
    {
        std::lock_guard lock(m_mutex);
        m_answer = how;
        m_changed.notify_all();
    }

    // From the worker.
    bool IsTakingStopped() const { return m_bStopTaking || IsStopped(); }
    // Waits for the answer; Abort once the channel is stopped.
    FinishWith WaitForAnswer()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_answer.has_value() || IsStopped(); });
        return std::exchange(m_answer, std::nullopt).value_or(FinishWith::Abort);
    }
    // Before End: what the side files are to hold now.
    void SetFinished(FinishedFetch finished)
    {
        std::lock_guard lock(m_mutex);
        m_finished = std::move(finished);
    }

    // From the window thread, once the worker has ended.
    FinishedFetch TakeFinished()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_finished, FinishedFetch());
    }

  private:
    FinishedFetch m_finished;
    std::atomic<bool> m_bStopTaking{false};
    std::optional<FinishWith> m_answer;
};
