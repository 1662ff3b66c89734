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
// "host TAB login TAB key TAB message-key" per account, and
// "host TAB login TAB move TAB told" once the adult was told that moving
// into "Vimlo" fails. The host is the
// receiving server's (AccountHost in ServerText.h), so what was fetched holds
// however the server is written; lines that name the server by the whole
// server text, as earlier versions wrote them, are read as the account's too.
//
// Before the mailbox is saved, the messages about to be stored are written as
// rows "host TAB login TAB storing TAB validity TAB uid TAB e-mail id TAB
// message-key", beside the state from before the fetch. Whatever moment a
// crash comes at, Load then counts those whose e-mail is on disk as stored
// (and still to be marked) and forgets the others, which the next fetch
// takes again.

#include "mail/IsStoredEmail.h"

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
    // Moving into "Vimlo" failed and the adult was told: not again until a
    // move has gone through.
    bool moveFailureTold = false;

    bool IsDone(std::uint32_t uid) const { return uid <= lastUid || doneUids.count(uid) != 0; }
    bool operator==(const ImapSeen&) const = default;
};

// A message about to be stored: the e-mail it becomes, and how the server knows it.
struct ImapStoring
{
    std::uint32_t uidValidity = 0;
    std::uint32_t uid = 0;
    std::uint32_t emailId = 0;
    std::string key;
};

class ImapMemory
{
  public:
    // At most this many keys are kept per account, the oldest dropped first.
    static constexpr std::size_t kMaxKeys = 20000;

    ImapMemory(std::string path, const std::string& server, const std::string& login);

    // False for an account the file cannot name (a tab or line break in it).
    bool IsUsable() const { return m_usable; }
    // What is kept for this account, with the messages about to be stored
    // whose e-mail `isStored` finds (none without it). A missing or
    // unreadable file gives nothing; a damaged one what can be read of it
    // (whole, valid lines). `storingFound` is set when the file held rows
    // about to be stored.
    ImapSeen Load(const IsStoredEmail& isStored = {}, bool* storingFound = nullptr) const;
    // Replaces this account's lines, keeping the other accounts', and writes
    // `storing` as about to be stored; the file is on disk when this
    // returns. False when it could not be written.
    bool Save(const ImapSeen& seen, const std::vector<ImapStoring>& storing = {}) const;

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
