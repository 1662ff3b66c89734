#pragma once
// The server fields as the user writes them: a bare host name, "host:port",
// "[ipv6]:port", or a URL form that says how the connection is secured.
//
//   mail.example.com               SMTP port 25 / POP3 port 110, plain
//   host:port, [ipv6]:port         that port; SMTP 465 and POP3 995 TLS from
//                                  the first byte, SMTP 587 STARTTLS, else plain
//   smtps://host[:port]            TLS from the first byte (465)
//   pop3s://host[:port]            TLS from the first byte (995)
//   smtp+starttls://host[:port]    plain, then STARTTLS required (587)
//   pop3+stls://host[:port]        plain, then STLS required (110)
//   smtp://host[:port]             plain (25)
//   pop3://host[:port]             plain (110)
//   imaps://host[:port]            IMAP, TLS from the first byte (993)
//   imap+starttls://host[:port]    IMAP, plain, then STARTTLS required (143)
//
// The receiving field (MailProtocol::Pop3) takes the POP3 and the IMAP forms;
// MailServer::imap tells which. A bare "host:993" is IMAP over TLS and a bare
// "host:143" IMAP with STARTTLS, since nothing else listens there.

#include <string>

enum class MailProtocol
{
    Smtp,
    Pop3,
};

enum class MailSecurity
{
    Plain,    // no TLS: the conversation as it always was
    Tls,      // TLS from the first byte
    StartTls, // plain connect, then STARTTLS (SMTP) or STLS (POP3), required
};

struct MailServer
{
    std::string host; // a name, or an address without brackets
    unsigned port = 0;
    MailSecurity security = MailSecurity::Plain;
    bool imap = false; // a receiving server spoken to in IMAP rather than POP3
};

enum class ServerTextProblem
{
    None,
    Empty,
    Scheme, // a scheme that is not one of this protocol's
    Host,
    Port,
};

// Reads a server text. `server` is set only when the result is None.
ServerTextProblem ParseServerText(const std::string& text, MailProtocol protocol, MailServer& server);

// The host a receiving server text names, in lower case: what the side files
// beside the mailbox know an account by (with its login), so that the same
// server written another way (with a scheme or a port, in capitals, as a
// provider's ready text) keeps what was fetched from it. The text itself when
// it cannot be read.
std::string AccountHost(const std::string& receivingServerText);

// For the dialogs that edit the server fields: "" for a valid text, else a
// Norwegian message (Windows-1252) that says what is wrong, to show before
// anything is stored.
std::string ServerTextError(const std::string& text, MailProtocol protocol);

// A short Norwegian hint (Windows-1252) to show under the server fields.
inline constexpr char kServerTextHint[] =
    "For eksempel smtp.eksempel.no:587, smtps://smtp.eksempel.no, pop.eksempel.no:995, "
    "pop3s://pop.eksempel.no eller imaps://imap.eksempel.no";
