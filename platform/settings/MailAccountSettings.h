#pragma once
// The adult's choices for each mail account: whether POP3 mail is left on the
// server, and whether IMAP mail is moved into the folder "Vimlo". They belong
// to the machine's user, not to the stores, so they live in a small text file
// in the user's configuration folder, one line per account with a choice:
//
//     anna@pop.example.no=keep-on-server
//     bjorn@imap.example.no=move-to-vimlo
//
// The key is the account's login, "@", and the host of its receiving server
// in lower case (see MailAccountKey in mail/MailProviders.h), so that writing
// the same server another way (a port, a scheme) keeps the choice. An account
// without a line has neither choice; unknown words and bad lines are passed
// over.

#include <map>
#include <string>

namespace platform
{

struct MailAccountChoice
{
    bool keepOnServer = false;      // POP3: fetched mail stays on the server
    bool moveToVimloFolder = false; // IMAP: fetched mail goes into the folder "Vimlo"

    bool operator==(const MailAccountChoice&) const = default;
};

// "vimlo/mail-accounts.conf" in the user's configuration folder
// ($XDG_CONFIG_HOME, or ~/.config).
std::string MailAccountSettingsPath();

// False for a key the file cannot hold (empty, with "=", a blank or a
// control character): such an account keeps no choices.
bool IsMailAccountKey(const std::string& key);

std::map<std::string, MailAccountChoice> ParseMailAccountChoices(const std::string& text);
// The choices for the account `key`; none when the file or the line is missing.
MailAccountChoice LoadMailAccountChoice(const std::string& path, const std::string& key);
// Keeps `choice` for the account `key` and the other accounts' lines as they
// are. Throws platform::FileError when the file cannot be written, or when
// it is there but cannot be read (the other accounts' choices would be lost).
void SaveMailAccountChoice(const std::string& path, const std::string& key, const MailAccountChoice& choice);

} // namespace platform
