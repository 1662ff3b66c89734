#pragma once
// The bin: letters a child has thrown away, out of the mailbox until an adult
// restores them or empties the bin. Nothing a child throws away is lost by a
// slip: only the adult's emptying deletes.
//
// The bin is a file beside the mailbox, its name with ".bin" added
// ("emails.vimlo.bin"), in the mailbox's own encoding: a count, then each
// e-mail as "emails.vimlo" holds it, with the id, read mark, addresses, time
// and body it had there (MIME lines in its own ".mime" side file). The
// mailbox file never holds a letter that is only in the bin.
//
// The two files are saved in an order that loses nothing when the program is
// killed between them: throwing away saves the bin (with the letter) before
// the mailbox (without it); restoring saves the mailbox (with it) before the
// bin (without it). A letter found in both at the next start is the mailbox's:
// the bin lets go of it, so a throw cut short never happened and a restore cut
// short is done.

#include "model/Email.h"
#include "model/StoreFile.h"

#include <memory>
#include <string>
#include <vector>

class CMailbox;

inline constexpr const char* kMailBinSuffix = ".bin";

class CMailBin
{
  public:
    explicit CMailBin(const CMailbox& mailbox) : m_mailbox(mailbox) {}
    CMailBin(const CMailBin&) = delete;
    CMailBin& operator=(const CMailBin&) = delete;

    // Appends the e-mails of the file. A missing file holds none, and is not
    // made; on damage the e-mails read before it stay, the file is set aside
    // and CArchiveException says what and where.
    void Load(OnDamage onDamage = OnDamage::SetAside);
    void Save() const;
    // The file; the mailbox's file name with kMailBinSuffix unless set.
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const;

    // Takes ownership of an e-mail with its id, at the end; does not save.
    CEmail* Add(std::unique_ptr<CEmail> email);
    std::unique_ptr<CEmail> Take(std::uint32_t id);
    void PutBack(std::unique_ptr<CEmail> email, int index);
    int IndexOf(std::uint32_t id) const;
    // Lets go of the e-mails the mailbox holds (same id); true if any.
    bool DropFiled(const CMailbox& mailbox);
    // Takes every e-mail out (not saved) and hands them over.
    std::vector<std::unique_ptr<CEmail>> TakeAll();

    CEmail* FindById(std::uint32_t id) const;
    int GetCount() const { return static_cast<int>(m_arrEmails.size()); }
    CEmail* GetAt(int index) const { return m_arrEmails.at(static_cast<std::size_t>(index)).get(); }
    std::uint32_t GetLargestId() const;

  private:
    const CMailbox& m_mailbox;
    std::string m_strFileName;
    std::vector<std::unique_ptr<CEmail>> m_arrEmails;
};
