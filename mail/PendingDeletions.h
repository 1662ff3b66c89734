#pragma once
// The server's unique ids (UIDL) of messages that are stored in the mailbox
// but whose deletion on the server has not been confirmed yet. When the
// connection breaks before the server answers QUIT, the server keeps the
// messages; the next fetch finds them here and deletes them without storing
// them again. Kept in a side file beside the mailbox, one line
// "host TAB login TAB id" per message, for every account of this machine;
// the host is the receiving server's (AccountHost in ServerText.h), so the
// ids hold however the server is written. Lines that name the server by the
// whole server text, as earlier versions wrote them, are read as the
// account's too, and replaced at the next save.
//
// Before the mailbox is saved, the ids of the messages about to be stored are
// written as rows "host TAB login TAB id TAB e-mail id", naming the e-mail
// each becomes. A crash at any moment of the saves then leaves either rows
// whose e-mail is in the mailbox (or the held mail): stored, to be deleted
// and not taken again; or rows whose e-mail is not: never stored, to be
// taken again. Load tells them apart with the stores at hand.

#include "mail/IsStoredEmail.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

class PendingDeletions
{
  public:
    // `path` is the side file; `server` and `login` name the account.
    PendingDeletions(std::string path, const std::string& server, const std::string& login);

    // False for an account the file cannot name (a tab or line break in it):
    // such an account fetches without the side file.
    bool IsUsable() const { return m_usable; }

    // The ids kept for this account, with those about to be stored whose
    // e-mail `isStored` finds (none without it). A missing, unreadable or
    // damaged file gives what can be read of it, at worst nothing.
    // `storingFound` is set when the file held rows about to be stored.
    std::set<std::string> Load(const IsStoredEmail& isStored = {}, bool* storingFound = nullptr) const;
    // Replaces this account's ids, keeping the other accounts' lines, and
    // writes `storing` (unique id to the e-mail id it is stored as) as
    // about to be stored; the file is on disk when this returns. False when
    // it could not be written.
    bool Save(const std::set<std::string>& ids,
              const std::map<std::string, std::uint32_t>& storing = {}) const;

  private:
    std::string ReadAll() const;
    // A row of this account's, by its host or by its whole server text.
    bool IsOwnRow(std::string_view row) const;

    std::string m_path;
    std::string m_account;       // "host TAB login TAB"
    std::string m_accountByText; // "server text TAB login TAB", as earlier versions named it
    bool m_usable;
};

// The side file of unique ids is the mailbox's file name with this added.
inline constexpr const char* kPendingDeletionsSuffix = ".uidl";
