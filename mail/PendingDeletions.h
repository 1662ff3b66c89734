#pragma once
// The server's unique ids (UIDL) of messages that are stored in the mailbox
// but whose deletion on the server has not been confirmed yet. When the
// connection breaks before the server answers QUIT, the server keeps the
// messages; the next fetch finds them here and deletes them without storing
// them again. Kept in a side file beside the mailbox, one line
// "server TAB login TAB id" per message, for every account of this machine.

#include <set>
#include <string>

class PendingDeletions
{
  public:
    // `path` is the side file; `server` and `login` name the account.
    PendingDeletions(std::string path, const std::string& server, const std::string& login);

    // False for an account the file cannot name (a tab or line break in it):
    // such an account fetches without the side file.
    bool IsUsable() const { return m_usable; }

    // The ids kept for this account. A missing, unreadable or damaged file
    // gives what can be read of it, at worst nothing.
    std::set<std::string> Load() const;
    // Replaces this account's ids, keeping the other accounts' lines; the
    // file is on disk when this returns. False when it could not be written.
    bool Save(const std::set<std::string>& ids) const;

  private:
    std::string ReadAll() const;

    std::string m_path;
    std::string m_account; // "server TAB login TAB"
    bool m_usable;
};
