#pragma once
// The receive worker: logs in to the reader's POP3 account, takes every waiting
// message and marks it for deletion, and hands what it took to the window
// thread, which files it in the mailbox and saves the mailbox and the user
// list. Only then does the worker let the server delete the messages (QUIT).
// When saving fails the deletions are taken back (RSET), so the messages stay
// on the server for the next fetch. A message that cannot be taken on its own
// stays on the server, and the adult is told who sent it. The unique ids of
// the messages stored are kept beside the mailbox until QUIT is confirmed
// (see PendingDeletions.h). An account that keeps its mail on the server
// deletes nothing: those ids stay in the side file for as long as the
// messages stay on the server, so that no fetch stores them again. The
// worker reads and writes no store, and never waits for a box: the window
// thread shows them from the result. An IMAP server (ServerText.h) is
// fetched from as ImapReceive.h tells, under the same contract, and its mail
// stays on the server.

#include "mail/ImapMemory.h"
#include "mail/MailError.h"
#include "mail/WorkerChannel.h"
#include "platform/net/Socket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct CStores;
class CPop3Client;
class CImapClient;

// Progress codes posted to the inbox screen.
enum ReceiveProgress : int
{
    ReceiveStarted = 0,
    ReceiveConnected = 1,
    ReceiveFetched = 2, // the result is in the channel: apply it, save, answer
    ReceiveFinished = 3,
};

// Everything the worker needs, copied on the window thread when the fetch
// starts; the window thread keeps a copy to apply the result with.
struct ReceiveJob
{
    std::string server; // the reader's own POP3 or IMAP server, or the default one
    std::string login;
    std::string password;
    std::string to;       // the reader's address: every fetched e-mail is filed under it
    std::string language; // given to new sender profiles
    // Mail from anyone whose address is not among `friends` waits for an
    // adult (CHeldMail), and makes no profile; mail without a usable sender
    // address always waits.
    bool holdStrangers = false;
    std::vector<std::string> friends; // the reader's friends' addresses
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
    std::string heldHeaders; // HeldHeaderLines of it: kept only if it waits for an adult
};

// What one fetch took, handed to the window thread before the server is told
// to delete anything.
struct ReceivedMail
{
    // Ids to reserve at once for the fetch (the number of messages waiting):
    // one save of the id counter, as the ids of messages left behind are
    // simply never used.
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
};

// How the window thread tells the worker to end the connection.
enum class FinishWith
{
    Quit, // the mail is on disk: the server may delete what was marked
    Rset, // the mail could not be saved: deletions taken back, then QUIT
    Abort // the worker was stopped: the connection is dropped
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
        return m_answer.value_or(FinishWith::Abort);
    }

  private:
    std::atomic<bool> m_bStopTaking{false};
    std::optional<FinishWith> m_answer;
};

// The worker: logs in, takes every waiting message, marks them for deletion,
// delivers the result and ends the connection as it is answered. Returns 0.
int ReceiveThreadProc(ReceiveJob job, std::shared_ptr<CReceiveChannel> channel);

// What applying a result came to.
struct AppliedMail
{
    bool saved = true;               // the mailbox and the held mail are on disk: QUIT may delete
    int held = 0;                    // messages put aside for an adult
    int blocked = 0;                 // messages dropped, their sender blocked for the reader
    std::vector<std::string> errors; // to show, in order
};

// On the window thread: files the fetched messages under the reader in the
// mailbox (new senders get profiles) or, as the job says, in the held mail;
// saves the held mail, the mailbox and then the user list, and keeps the
// remembered ids in the side file. Held mail or a mailbox that cannot be saved
// is cut back to what it held before, so the next fetch does not file the
// same messages twice.
AppliedMail ApplyReceivedMail(CStores& stores, const ReceiveJob& job, const ReceivedMail& mail);

// The boxes to show once the fetch is over, in order: the server's failures
// (MailFailureText), the side file's and the saving errors, and one box about the messages left on the
// server.
std::vector<std::string> ReceiveBoxes(const ReceivedMail& mail, const AppliedMail& applied);

// What is shown when the fetched mail cannot be saved.
inline constexpr const char* kMailNotSaved =
    "Beklager, men e-postene kunne ikke lagres. De blir liggende p\xe5 serveren til neste gang.\n\n";

// What is shown about messages that stay on the server, followed by
// one line "Fra <sender>, <size>" per message.
inline constexpr const char* kMessageSkipped =
    "Denne e-posten kunne ikke hentes og blir liggende p\xe5 serveren:\n";
inline constexpr const char* kMessagesSkipped =
    "Disse e-postene kunne ikke hentes og blir liggende p\xe5 serveren:\n";
inline constexpr const char* kUnknownSender = "ukjent avsender";
inline constexpr const char* kUnknownSize = "ukjent st\xf8rrelse";

// What is shown when an account that keeps its mail on the server is on a
// POP3 server without unique ids (UIDL): nothing is fetched.
inline constexpr const char* kKeepNeedsUniqueIds =
    "E-posten ble ikke hentet. Kontoen er satt opp til \xe5 la e-posten ligge igjen p\xe5 serveren, "
    "men denne serveren kan ikke kjenne igjen e-post som er hentet f\xf8r (den har ikke UIDL), "
    "s\xe5 den samme e-posten ville kommet igjen hver gang.\n\n"
    "En voksen kan sl\xe5 av \"La e-posten ligge igjen p\xe5 serveren\" for kontoen i "
    "Epost-server oppsett; da hentes e-posten og slettes fra serveren.";

// What is shown when the ids of mail left on the server could not be kept,
// followed by the side file's name.
inline constexpr const char* kKeptIdsNotSaved =
    "E-posten er hentet, men Vimlo kunne ikke huske hvilke e-poster som ligger igjen p\xe5 serveren. "
    "De kan komme en gang til.\n\n";

// What is shown when the side file of an IMAP account cannot be written.
inline constexpr const char* kImapMemoryNotSaved =
    "E-postene er lagret, men Vimlo kunne ikke huske hvilke som er hentet. De kan komme en gang til.";

// "33,0 MB" or "12 kB", as an adult reads a size.
std::string SizeText(std::uint64_t bytes);

// The side file of unique ids is the mailbox's file name with this added.
inline constexpr const char* kPendingDeletionsSuffix = ".uidl";
