#pragma once
// Ready settings for common mail providers, and the advice the adult gets
// when setting up a mail account goes wrong.
//
// The providers are kept in one text file shipped beside the program
// ("MailProviders.txt" in the shipped folder), Windows-1252, one provider a
// line, so that a server that moves can be corrected by hand:
//
//     name | SMTP server | receiving server | login | help [| lagrer-sendt] [| oauth]
//
// The servers are server texts (ServerText.h); both empty for the provider
// set up by hand. The login is "passord" (the mailbox's own password),
// "app-passord" (a password made for the program in the provider's
// settings) or "oauth" (the provider takes no password at all: it cannot be
// used yet, and nothing is filled in). The help is one line of Norwegian
// shown when the provider is chosen. After it, in either order and each
// optional: "lagrer-sendt" says that the provider's SMTP server files every
// letter sent through it in the account's folder for sent mail itself, so
// that Vimlo puts no copy there; the OAuth field says where the adult signs
// in with OAuth 2.0: "client=ID; authorize=URL; token=URL; scope=WORDS"
// (https addresses, or http on this computer for tests); with no client id
// the sign-in is not offered. Blank lines and lines starting with "#" are
// notes.

#include "mail/MailError.h"
#include "mail/OAuthClient.h"
#include "mail/ServerText.h"

#include <string>
#include <string_view>
#include <vector>

enum class ProviderLogin
{
    Password,    // the mailbox's own password
    AppPassword, // a password made for the program in the provider's settings
    NoPassword,  // no password is taken (OAuth only): cannot be used yet
};

struct MailProvider
{
    std::string name; // Windows-1252, as listed
    std::string smtp;
    std::string receive;
    ProviderLogin login = ProviderLogin::Password;
    std::string help; // one line of Norwegian (Windows-1252)
    // Where the adult signs in instead of typing a password; with no client
    // id this build cannot sign in there.
    OAuthEndpoints oauth;
    bool filesSentMail = false; // its SMTP server keeps a copy of what it sends

    // The provider set up by hand: it fills in nothing.
    bool ByHand() const { return smtp.empty() && receive.empty(); }
    // Whether the adult can sign in with the provider (OAuth) from this build.
    bool CanSignIn() const { return oauth.CanSignIn(); }
    // Choosing it fills in its server texts: one that takes no password
    // only when it can be signed in to.
    bool FillsIn() const { return !ByHand() && (login != ProviderLogin::NoPassword || CanSignIn()); }
};

struct MailProviderTable
{
    std::vector<MailProvider> providers; // in the file's order; one by hand at least
    std::string error;                   // the first fault found (Norwegian), or ""
};

// The file's name in the shipped folder.
inline constexpr char kMailProvidersFile[] = "MailProviders.txt";

// Reads the table's text. A line in error is left out and the first such
// fault is told in `error`; the good lines are kept. When no line is for
// setting up by hand, "Annen" is added at the end.
MailProviderTable ParseMailProviders(std::string_view text);

// Reads the table from `path`; a missing or unreadable file gives the
// provider by hand alone and an error.
MailProviderTable LoadMailProviders(const std::string& path);

// The provider whose SMTP or receiving server is the host `serverText`
// names (letter case does not count), or none.
const MailProvider* FindMailProvider(const std::vector<MailProvider>& providers,
                                     const std::string& serverText);

// The key of the adult's choices for an account (platform/settings/MailAccountSettings.h):
// the login, "@", and the host of the receiving server text in lower case;
// "" when the text cannot be read.
std::string MailAccountKey(const std::string& login, const std::string& receivingServerText);

// What the adult can do about a failure of `task` on the server written as
// `serverText` (the SMTP text for Send, the receiving text otherwise), in
// Norwegian (Windows-1252); "" when there is nothing to add. Chosen by the
// failure's trouble (MailTroubleOf), never by its words: a refused login
// names the likely cause for the provider the server belongs to; a name that
// gives no address, a port that refuses, a server that cannot be reached, one
// that takes the connection but says nothing (which may be a TLS port spoken
// to as plain), a TLS port spoken to as plain or a plain port spoken to with
// TLS, a missing STARTTLS, a certificate refused, and a connection lost while
// the mail is counted are each told as such.
std::string MailSetupAdvice(MailTask task, const MailError& error, const std::string& serverText,
                            const std::vector<MailProvider>& providers);

// What the adult is told, once, when no provider's host matches: a refused
// login in general terms.
inline constexpr char kLoginAdviceGeneral[] =
    "Serveren avviste brukernavnet eller passordet. Sjekk at de er skrevet riktig. Mange tilbydere krever "
    "et eget app-passord i stedet for det vanlige passordet, og at POP eller IMAP er sl\xe5tt p\xe5 i "
    "innstillingene hos tilbyderen.";
