#pragma once
// What went wrong in a mail client: a kind the program decides by, for a
// failure of the connection the socket's own kind of it, and the client's
// short English text, which support sees unchanged. And the one table that
// turns a failed mail task into what the user is told and what the adult's
// advice is about.

#include "platform/net/NetError.h"

#include <string>

enum class MailErrorKind
{
    None,      // nothing has failed
    Connect,   // no connection, an unusable server address, or no answer to the greeting
    Tls,       // TLS could not be started or the server did not offer it
    Login,     // the login was refused, or the server offers none we know
    Recipient, // the server refused a recipient
    TooLarge,  // a message larger than we take in
    Socket,    // the connection broke or went silent
    TooLong,   // a reply longer than we take in
    Protocol,  // a reply that is not what the protocol allows here
    Refused,   // the server refused another step
    Input,     // our own input cannot be sent: line breaks, no recipient, not connected
    // Connected, but no greeting came: the server said nothing in time (a
    // server that hangs up instead is Socket).
    NoGreeting,
    // The server refused the OAuth access token, or the authorization
    // server would not give a new one: the adult must sign in again.
    TokenRefused,
};

struct MailError
{
    MailErrorKind kind = MailErrorKind::None;
    std::string text = "OK"; // the client's English text
    // Why the connection failed, for the kinds that come from one (Connect,
    // Tls, Socket, NoGreeting); None for what the server said.
    platform::NetError cause = platform::NetError::None;

    bool operator==(const MailError&) const = default;
};

// The client's English text for a TLS start that failed with `cause`.
std::string TlsFailureText(platform::NetError cause);

// What a failure means to the people at the computer. Each decides the
// Norwegian sentence the user is told and what the adult's advice speaks of
// (MailSetupAdvice); MailTroubleOf is the one place a failure gets one.
enum class MailTrouble
{
    None,
    HostNotFound,         // the server's name gives no address
    ConnectionRefused,    // the host said nothing listens on that port
    NoConnection,         // the host could not be reached, or not in time
    GreetingRefused,      // connected, but the server turned us away or the address is unusable
    Silent,               // connected, but the server said nothing
    SilentToTls,          // connected, but no answer to the TLS handshake
    NoTlsAnswer,          // TLS was asked for and the server answered something else
    NoStartTls,           // the server does not offer to start TLS
    CertificateUntrusted, // the server's certificate is not from a trusted authority
    CertificateOtherHost, // the server's certificate names another host
    Login,                // the login was refused
    SignInAgain,          // the account's sign-in (OAuth) is no longer taken
    Recipient,            // a recipient was refused
    TooLarge,             // a message is larger than we take in
    Dropped,              // the connection broke off or went silent underway
    OutOfStep,            // the server answered something the protocol does not allow, or refused a step
    OwnInput,             // what we were to send cannot be sent
    Stopped,              // the work was stopped at the computer: nobody is told
};

MailTrouble MailTroubleOf(const MailError& error);

// What the user was doing when the mail client failed.
enum class MailTask
{
    Send,   // sending a message
    Fetch,  // connecting to fetch, or taking the messages
    Count,  // counting the messages waiting or reading their ids
    Delete, // deleting fetched messages from the server
    // putting a copy of a sent letter in the account's folder for sent mail
    SentCopy,
};

// A task that failed, and how.
struct MailFailure
{
    MailTask task = MailTask::Fetch;
    MailError error;
};

// The Norwegian sentence (Windows-1252) that says what the failure means,
// without what could not be done: for a refused login that the login was
// refused, for a connection that could not be made to check the Internet.
std::string MailTroubleSentence(const MailError& error);

// What the user is told when `task` failed with `error` (Windows-1252): a
// Norwegian sentence for the task and the failure's trouble, with the
// client's English text after it in brackets.
std::string MailFailureText(MailTask task, const MailError& error);
