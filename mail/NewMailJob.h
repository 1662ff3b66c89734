#pragma once
// What the window thread and the new-mail check hand each other
// (WorkerChannel.h): the accounts to look at, copied with what this machine
// has stored from each, and for each account the senders of the messages
// that wait on its server and are not stored here. The check reads only the
// senders' lines; it fetches, marks and deletes nothing.

#include "mail/ImapMemory.h"
#include "mail/WorkerChannel.h"
#include "platform/net/Socket.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CPop3Client;
class CImapClient;

// One account of the children of this machine, as a fetch would log in to it.
struct NewMailAccount
{
    std::string server; // the child's own receiving server, or the default one
    std::string login;
    std::string password;
    // What this machine has stored from it, read from the side files on the
    // window thread: the POP3 unique ids, and what was fetched by IMAP.
    std::set<std::string> storedIds;
    ImapSeen imapSeen;
    bool imapMemoryUsable = true;
    // The adult's choices for the account, as the fetch follows them.
    bool keepOnServer = false;
    bool moveToVimloFolder = false;
};

// At most this many senders' lines are read from one account in one check:
// the mark shows a child that letters wait, not how many hundreds.
inline constexpr std::size_t kNewMailPeekLimit = 100;

struct NewMailJob
{
    std::vector<NewMailAccount> accounts; // each account once
    platform::SocketLimits limits;
    std::size_t peekLimit = kNewMailPeekLimit;
    // Make the POP3 and the IMAP client; tests put scripted peers behind them.
    std::function<std::unique_ptr<CPop3Client>(const NewMailAccount&)> makeClient;
    std::function<std::unique_ptr<CImapClient>(const NewMailAccount&)> makeImapClient;
};

// What waits on one account's server.
struct WaitingMail
{
    bool reached = false;             // false: the server could not be asked; nothing is known
    std::vector<std::string> senders; // the From address of each message not stored here
};

// Progress code posted once the result is in the channel.
enum NewMailProgress : int
{
    NewMailChecked = 1,
};

// In the job's order of accounts.
using NewMailResult = std::vector<WaitingMail>;
using CNewMailChannel = CWorkerChannel<NewMailResult>;
