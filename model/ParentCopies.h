#pragma once
// Copies for a parent that wait to be sent: a letter a child got, or one
// that waits for an adult, forwarded whole to the parent's address. They wait
// here, in order, until the server takes them, so that a server that is down
// or a program that ends loses none and none goes twice.
//
// They live in a file of their own beside the mailbox, its name with
// ".parentcopies" added ("emails.vimlo.parentcopies"), in the mailbox's own
// encoding: a count, then each copy as "emails.vimlo" holds an e-mail, with
// these meanings: the id numbers the copies of this file; the path is the id
// of the e-mail it is a copy of, in decimal; the read flag says that e-mail
// was saved, so the copy is to go (a copy is kept just before its letter is
// saved, and is dropped if the letter never was); From is the child's
// address (the sender of the copy), To the parent's, the time when the copy
// was made, and the body the copy as it goes: its Subject and MIME header
// lines, an empty line and its body (Date, From and To are written when it
// goes).

#include "model/Email.h"
#include "model/StoreFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMailbox;

inline constexpr const char* kParentCopiesSuffix = ".parentcopies";

class CParentCopies
{
  public:
    explicit CParentCopies(const CMailbox& mailbox) : m_mailbox(mailbox) {}
    CParentCopies(const CParentCopies&) = delete;
    CParentCopies& operator=(const CParentCopies&) = delete;

    // Appends the copies of the file. A missing file holds none and is not
    // made; on damage the copies read before it stay, the file is set aside
    // and CArchiveException says what and where.
    void Load(OnDamage onDamage = OnDamage::SetAside);
    // Writes the file; makes none while no copy waits and none is there, so
    // that a family without copies has no such file.
    void Save() const;
    // The mailbox's file name with kParentCopiesSuffix unless set.
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const;

    // Puts a copy of the e-mail `emailId` at the end, not yet to go, and
    // gives it the next id; does not save.
    CEmail* Add(std::uint32_t emailId, const std::string& from, const std::string& to, std::uint32_t time,
                const std::string& message);
    // The copies not yet to go: made to go when `isStored` finds their
    // e-mail, dropped when it does not. True when any changed (not saved).
    bool Settle(const std::function<bool(std::uint32_t emailId)>& isStored);
    // Takes the copy with this id out (not saved); none when there is none.
    std::unique_ptr<CEmail> Take(std::uint32_t id);

    CEmail* FindById(std::uint32_t id) const;
    int GetCount() const { return static_cast<int>(m_arrCopies.size()); }
    CEmail* GetAt(int index) const { return m_arrCopies.at(static_cast<std::size_t>(index)).get(); }

  private:
    const CMailbox& m_mailbox;
    std::string m_strFileName;
    std::vector<std::unique_ptr<CEmail>> m_arrCopies;
};

// What a copy's fields mean in the file.
inline bool ParentCopyToGo(const CEmail& copy)
{
    return copy.IsRead();
}
std::uint32_t ParentCopyOfEmail(const CEmail& copy);
