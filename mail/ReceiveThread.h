#pragma once
// The receive worker: logs in to the reader's POP3 account, takes every waiting
// message into the mailbox, saves the mailbox and the user list, and only then
// lets the server delete the messages (QUIT). When saving fails the deletions
// are taken back, so the messages stay on the server for the next fetch. A
// message that cannot be taken on its own stays on the server, and the adult
// is told who sent it. The unique ids of the messages stored are kept beside
// the mailbox until QUIT is confirmed (see PendingDeletions.h).

#include <atomic>
#include <functional>
#include <memory>
#include <string>

struct CStores;
class CPop3Client;

// Progress codes posted to the inbox screen.
enum ReceiveProgress : int
{
    ReceiveStarted = 0,
    ReceiveConnected = 1,
    ReceiveFinished = 3,
};

// Everything the worker needs, copied on the user-interface thread when the
// fetch starts.
struct ReceiveJob
{
    CStores* stores = nullptr;
    std::string server; // the reader's own POP3 server, or the default one
    std::string login;
    std::string password;
    std::string to;       // the reader's address: every fetched e-mail is filed under it
    std::string language; // given to new sender profiles
    // Called from the worker: posts a progress code to the screen.
    std::function<void(int code)> post;
    // Called from the worker: shows an error (Windows-1252) and returns after OK.
    std::function<void(const std::string& text)> report;
    // Set when the program ends: the worker stops after the message in hand.
    const std::atomic<bool>* stop = nullptr;
    // Makes the client; tests put scripted peers behind it.
    std::function<std::unique_ptr<CPop3Client>(const ReceiveJob&)> makeClient;
};

// Runs one fetch; returns 0.
int ReceiveThreadProc(const ReceiveJob& job);

// What the worker shows when the mail server fails comes from MailFailureText
// (MailError.h).

// What the worker shows when the fetched mail cannot be saved.
inline constexpr const char* kMailNotSaved =
    "Beklager, men e-postene kunne ikke lagres. De blir liggende p\xe5 serveren til neste gang.\n\n";

// What the worker shows about messages that stay on the server, followed by
// one line "Fra <sender>, <size>" per message.
inline constexpr const char* kMessageSkipped =
    "Denne e-posten kunne ikke hentes og blir liggende p\xe5 serveren:\n";
inline constexpr const char* kMessagesSkipped =
    "Disse e-postene kunne ikke hentes og blir liggende p\xe5 serveren:\n";
inline constexpr const char* kUnknownSender = "ukjent avsender";
inline constexpr const char* kUnknownSize = "ukjent st\xf8rrelse";

// The side file of unique ids is the mailbox's file name with this added.
inline constexpr const char* kPendingDeletionsSuffix = ".uidl";
