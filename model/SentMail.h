#pragma once
// The letters a child has sent, kept on this machine so that she (and an
// adult) can see them beside the letters she got.
//
// They live in a file of their own beside the mailbox, its name with ".sent"
// added ("emails.vimlo.sent"), in the mailbox's own encoding: a count, then
// each letter as "emails.vimlo" holds an e-mail, with these meanings: the id
// numbers the letters of this file (not the session's counter, which the
// mailbox file would show); the path holds the text that made the letter's
// Message-ID, so a letter is kept once however often a send was tried; the
// read flag is set; From is the child's address, To the friend's, the time
// when it was sent, the body the symbol line.

#include "model/Email.h"
#include "model/StoreFile.h"

#include <memory>
#include <string>
#include <vector>

class CMailbox;

inline constexpr const char* kSentMailSuffix = ".sent";

class CSentMail
{
  public:
    explicit CSentMail(const CMailbox& mailbox) : m_mailbox(mailbox) {}
    CSentMail(const CSentMail&) = delete;
    CSentMail& operator=(const CSentMail&) = delete;

    // Appends the letters of the file. A missing file holds none and is not
    // made; on damage the letters read before it stay, the file is set aside
    // and CArchiveException says what and where.
    void Load(OnDamage onDamage = OnDamage::SetAside);
    void Save() const;
    // The mailbox's file name with kSentMailSuffix unless set.
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const;

    // Keeps a sent letter at the end with the next id; does not save. A letter
    // already kept under the same unique text is not kept again: that one is
    // returned.
    CEmail* Add(const std::string& from, const std::string& to, const std::string& line, std::uint32_t time,
                const std::string& uniqueText);
    CEmail* FindByUniqueText(const std::string& uniqueText) const;
    std::unique_ptr<CEmail> Take(std::uint32_t id);

    CEmail* FindById(std::uint32_t id) const;
    int GetCount() const { return static_cast<int>(m_arrLetters.size()); }
    CEmail* GetAt(int index) const { return m_arrLetters.at(static_cast<std::size_t>(index)).get(); }

  private:
    const CMailbox& m_mailbox;
    std::string m_strFileName;
    std::vector<std::unique_ptr<CEmail>> m_arrLetters;
};
