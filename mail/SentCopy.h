#pragma once
// A copy of a sent letter in the account's folder for sent mail, so that the
// adult's web mail shows it too. For IMAP accounts, on the send worker after
// the SMTP server took the letter.
//
// The folder is the one marked \Sent (RFC 6154: asked with LIST (SPECIAL-USE)
// where the server has LIST-EXTENDED and SPECIAL-USE, else seen among the
// attributes of a plain LIST), else the one named "Sent" or "Sendt" in the
// personal namespace (under "INBOX." on Courier). When there is none, "Sent"
// is made there, marked \Sent where the server has CREATE-SPECIAL-USE. The
// copy is the message exactly as the server took it, marked \Seen.

#include "mail/ImapClient.h"
#include "mail/MailError.h"

#include <string>

// The account whose folder gets the copy; an empty server for none (a POP3
// account, or a provider that files sent mail itself).
struct SentCopyAccount
{
    std::string server; // the receiving IMAP server text
    std::string login;
    std::string password;
    // The letter may have gone before (a letter of the outbox): a copy that
    // an earlier try made is looked for by its Message-ID, and not made again.
    bool lookFirst = false;

    bool Wanted() const { return !server.empty(); }
};

// The full name of the folder for sent mail; `exists` false when it is still
// to be made (the name it is to get). False when the server refused or the
// connection broke.
bool FindSentFolder(CImapClient& client, std::string& folder, bool& exists);

// Logs `client` in (made for the account), finds or makes the folder, puts
// `message` (with this Message-ID, angle brackets included) there unless
// `lookFirst` finds it there already, and logs out. The failure, or None.
MailError PutInSentFolder(CImapClient& client, bool lookFirst, const std::string& message,
                          const std::string& messageId);
