#pragma once
// What went wrong in a mail client, as a kind the program decides by and the
// client's short English text, which support sees unchanged; and the one
// table that turns a failed mail task into what the user is told.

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
};

struct MailError
{
    MailErrorKind kind = MailErrorKind::None;
    std::string text = "OK"; // the client's English text

    bool operator==(const MailError&) const = default;
};

// What the user was doing when the mail client failed.
enum class MailTask
{
    Send,   // sending a message
    Fetch,  // connecting to fetch, or taking the messages
    Count,  // counting the messages waiting or reading their ids
    Delete, // deleting fetched messages from the server
};

// A task that failed, and how.
struct MailFailure
{
    MailTask task = MailTask::Fetch;
    MailError error;
};

// What the user is told when `task` failed with `error` (Windows-1252): the
// Norwegian message with the client's English text after it in brackets.
std::string MailFailureText(MailTask task, const MailError& error);
