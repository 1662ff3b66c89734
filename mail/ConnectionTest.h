#pragma once
// The adult's test of a mail account: connects to the receiving server (POP3
// or IMAP) and to the SMTP server, starts TLS and logs in, and ends each
// conversation at once without fetching or sending anything (POP3: USER,
// PASS, QUIT; IMAP: LOGIN, LOGOUT; SMTP: EHLO, STARTTLS, AUTH, QUIT). The two
// servers are tried side by side, and the whole test is over within
// kConnectionTestLimit: a server that takes longer is told as one that did
// not answer in time. The worker contract is that of WorkerChannel.h; the
// dialog's Stop ends the test at once.

#include "mail/MailError.h"
#include "mail/WorkerChannel.h"
#include "platform/net/Socket.h"

#include <chrono>
#include <memory>
#include <string>

// The whole test, and the time limits of each of its connections: a step
// without a byte, and one command with its reply.
inline constexpr std::chrono::milliseconds kConnectionTestLimit{14000};
inline constexpr platform::SocketLimits kConnectionTestSocketLimits{std::chrono::milliseconds(5000),
                                                                    std::chrono::milliseconds(10000)};

struct ConnectionTestJob
{
    std::string receiving; // the server texts as stored (ServerText.h); "" for none
    std::string sending;
    std::string login;
    std::string password;
    platform::SocketLimits limits = kConnectionTestSocketLimits;
    std::chrono::milliseconds timeLimit = kConnectionTestLimit;
    // How the connections are made; none for TCP with `limits`.
    platform::SocketFactory socketFactory;
};

// How one server did.
struct ServerCheck
{
    bool tried = false;  // the server text could be read, and the server was tried
    MailError error;     // kind None: it greeted, and took the login when one was given
    bool secure = false; // the conversation ran under TLS
    // SMTP only: the login was taken, or kept back for want of TLS.
    bool loggedIn = false;
    bool loginWithheld = false;
};

struct ConnectionTestResult
{
    ServerCheck receiving;
    ServerCheck sending;
};

// The code posted once the result is in the channel.
enum ConnectionTestProgress : int
{
    kConnectionTestDone = 1,
};

using CConnectionTestChannel = CWorkerChannel<ConnectionTestResult>;

// The worker: tries both servers, delivers the result and ends. Returns 0.
int ConnectionTestProc(ConnectionTestJob job, std::shared_ptr<CConnectionTestChannel> channel);
