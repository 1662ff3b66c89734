#pragma once
// What this machine has fetched from an IMAP account, kept beside the
// mailbox: the mailbox's UIDVALIDITY, the highest UID up to which every
// message is stored (and the stored UIDs above it, when one below was left
// on the server), the stored messages the server has not been told about yet
// (marked \Seen or moved), and the Message-IDs of the messages stored. Mail
// stays on the server, so the next fetch takes only what lies above; when the
// server gives its mailbox a new UIDVALIDITY, the Message-IDs tell which
// messages are stored already. One side file for every account of this
// machine, one line "host TAB login TAB uids TAB validity TAB last TAB
// uid,uid,...", one "host TAB login TAB unmarked TAB uid,uid,..." and lines
// "host TAB login TAB key TAB message-key" per account. The host is the
// receiving server's (AccountHost in ServerText.h), so what was fetched holds
// however the server is written; lines that name the server by the whole
// server text, as earlier versions wrote them, are read as the account's too.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct ImapSeen
{
    std::uint32_t uidValidity = 0;    // 0: nothing known by UID (a first fetch, or a damaged file)
    std::uint32_t lastUid = 0;        // every message up to this UID is stored
    std::set<std::uint32_t> doneUids; // stored messages above lastUid
    // Stored messages not yet marked \Seen (or moved) on the server: the
    // connection broke before it was told. The next fetch tells it.
    std::set<std::uint32_t> unmarked;
    std::vector<std::string> keys; // the stored messages' keys (ImapMessageKey), oldest first

    bool IsDone(std::uint32_t uid) const { return uid <= lastUid || doneUids.count(uid) != 0; }
    bool operator==(const ImapSeen&) const = default;
};

class ImapMemory
{
  public:
    // At most this many keys are kept per account, the oldest dropped first.
    static constexpr std::size_t kMaxKeys = 20000;

    ImapMemory(std::string path, const std::string& server, const std::string& login);

    // False for an account the file cannot name (a tab or line break in it).
    bool IsUsable() const { return m_usable; }
    // What is kept for this account. A missing or unreadable file gives
    // nothing; a damaged one what can be read of it (whole, valid lines).
    ImapSeen Load() const;
    // Replaces this account's lines, keeping the other accounts'; the file is
    // on disk when this returns. False when it could not be written.
    bool Save(const ImapSeen& seen) const;

  private:
    std::string m_path;
    std::string m_account;       // "host TAB login TAB"
    std::string m_accountByText; // "server text TAB login TAB", as earlier versions named it
    bool m_usable;
};

// What tells a message again after its UID changed: its Message-ID when it
// has a usable one, else "#" and a digest of its whole header block.
std::string ImapMessageKey(std::string_view headerBlock);

// The side file's name is the mailbox's file name with this added.
inline constexpr const char* kImapMemorySuffix = ".imap";
