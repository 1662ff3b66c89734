#pragma once
// Mail that waits for an adult: fetched messages from senders who are not the
// reader's friends, and messages without a usable sender address. They are
// kept out of the mailbox, and their senders get no profile, until an adult
// lets each one through to its reader or deletes it for good.
//
// They live in a file of their own beside the mailbox, its name with ".held"
// added ("emails.vimlo.held"), written in the mailbox's own encoding: a count,
// then each e-mail as "emails.vimlo" holds it, its To field the reader's
// address. The mailbox file itself never holds them. Each keeps the id it was
// given when it was fetched, and goes into the mailbox with that id when it
// is let through; an e-mail the mailbox already has (the program ended
// between the two saves) is not held any more.
//
// What the held file cannot hold (who wrote it by name, the subject, the Date
// line as written: HeldHeaders.h) is kept in a side file beside it
// (HeldHeaderFile.h), and the senders an adult blocked in another
// (BlockedSenders.h), so that the held file keeps the mailbox's format.

#include "model/BlockedSenders.h"
#include "model/Email.h"
#include "model/StoreFile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMailbox;
class CUser;
class CUserList;
struct CStores;

inline constexpr const char* kHeldMailSuffix = ".held";

class CHeldMail
{
  public:
    // The mail already filed in the mailbox is taken out when the mailbox is
    // read (see CMailbox::SetPendingLoad): every use below but the largest id
    // (which dropping mail never raises) waits for a pending read of it first.
    explicit CHeldMail(const CMailbox& mailbox) : m_mailbox(mailbox) {}
    CHeldMail(const CHeldMail&) = delete;
    CHeldMail& operator=(const CHeldMail&) = delete;

    // Appends the e-mails of the file. A missing file holds none, and is not
    // made; on damage the e-mails read before it stay, the file is set aside
    // and CArchiveException says what and where.
    void Load(OnDamage onDamage = OnDamage::SetAside);
    void Save() const;
    // The file; the mailbox's file name with kHeldMailSuffix unless set.
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const;

    // Takes ownership of an e-mail that already has its id, with the header
    // lines it keeps (HeldHeaderLines); does not save.
    CEmail* Add(std::unique_ptr<CEmail> email, std::string headerLines = {});
    // The header lines kept for the held e-mail; empty when none were kept
    // (mail held by older versions, or a side file that could not be read).
    std::string GetHeaderLines(std::uint32_t id) const;
    // Takes the e-mail with this id out (not saved); none when there is none.
    std::unique_ptr<CEmail> Take(std::uint32_t id);
    // Puts an e-mail taken out back where it was, when the change could not be saved.
    void PutBack(std::unique_ptr<CEmail> email, int index);
    int IndexOf(std::uint32_t id) const;
    // Keeps the first `count` e-mails: takes back what a fetch added.
    void Truncate(int count);
    // Lets go of the e-mails the mailbox already holds (same id); true if any.
    bool DropFiled(const CMailbox& mailbox);

    CEmail* FindById(std::uint32_t id) const;
    int GetCount() const;
    CEmail* GetAt(int index) const;
    std::uint32_t GetLargestId() const;

    // The senders blocked per child; loaded with the held mail, saved on its own.
    CBlockedSenders& GetBlocked();
    const CBlockedSenders& GetBlocked() const;
    // Throws platform::FileError.
    void SaveBlocked() const { GetBlocked().Save(GetBlockedFileName()); }
    // The mailbox's file name with kBlockedSendersSuffix.
    std::string GetBlockedFileName() const;

  private:
    const CMailbox& m_mailbox;
    std::string m_strFileName;
    std::vector<std::unique_ptr<CEmail>> m_arrEmails;
    std::map<std::uint32_t, std::string> m_headersOfId; // may name e-mails no longer held
    CBlockedSenders m_blocked;
};

// The addresses of `reader`'s friends (those with one), to check senders against.
std::vector<std::string> FriendAddresses(const CUserList& users, const CUser& reader);

// Whether mail from `sender` waits for an adult: when it has no usable
// address, or, while `holdStrangers` is set, when no friend has it (letter
// case does not count). The reader's own address is no friend: a stranger
// may write with it.
bool IsHeldSender(const std::vector<std::string>& friendAddresses, const std::string& sender,
                  bool holdStrangers);

// The users the held e-mail was fetched for: the local users with its To
// address, or when there are none, any user with it; in list order.
std::vector<CUser*> HeldMailReaders(const CUserList& users, const CEmail& email);

// How a held e-mail is let through: only this letter, or the sender also
// becomes the child's friend (the only way a stranger becomes one here).
enum class ReleaseAs
{
    ThisLetterOnly,
    Friend
};

// Lets the held e-mail through: the sender gets a profile if no user has the
// address (in the first reader's language), and the e-mail goes into the
// mailbox as new. With ReleaseAs::Friend the sender also becomes each reader's
// friend, so that later mail comes straight through; otherwise friend lists
// stay as they are and later mail waits again. Saves the mailbox, the user
// list and the held mail, in that order. Returns what went wrong, to show;
// when the mailbox cannot be saved nothing has changed.
std::vector<std::string> ReleaseHeldMail(CStores& stores, std::uint32_t id, ReleaseAs how);

// Blocks the held e-mail's sender for the child it came for (later mail from
// that address to that child is dropped and counted) and deletes the e-mail.
// Saves the block list, then the held mail. Returns what went wrong; when the
// block list cannot be saved nothing has changed. Mail without a usable
// sender address has nobody to block: nothing happens.
std::vector<std::string> BlockHeldSender(CStores& stores, std::uint32_t id);

// Lifts a block and saves the list; when it cannot be saved the block stays.
std::vector<std::string> UnblockSender(CStores& stores, const std::string& reader, const std::string& sender);

// Deletes the held e-mail for good and saves the held mail. Returns what went
// wrong; when the file cannot be saved the e-mail is still held.
std::vector<std::string> DeleteHeldMail(CStores& stores, std::uint32_t id);

// What is shown when the held mail cannot be saved, followed by the reason.
inline constexpr const char* kHeldMailNotSaved =
    "Beklager, men e-posten som venter p\xe5 en voksen, kunne ikke lagres.\n\n";
// What is shown when the list of blocked senders cannot be saved, followed by the reason.
inline constexpr const char* kBlockedNotSaved =
    "Beklager, men listen over blokkerte avsendere kunne ikke lagres.\n\n";
