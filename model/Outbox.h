#pragma once
// Letters that could not be sent yet. They wait here, in order, until the
// server takes them: at the next start, or at a retry while the program runs.
//
// They live in a file of their own beside the mailbox, its name with
// ".outbox" added ("emails.vimlo.outbox"), in the mailbox's own encoding: a
// count, then each letter as "emails.vimlo" holds an e-mail, with these
// meanings: the id numbers the letters of the outbox (not the session's
// counter, which the mailbox file would show); the path holds the text that
// makes the letter's Message-ID, so that every try sends the same one; the
// read flag says a try was begun, so the server may already have the
// letter; To and From are the addresses, the time when it was written, the
// body the symbol line.

#include "model/Email.h"
#include "model/StoreFile.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CMailbox;

inline constexpr const char* kOutboxSuffix = ".outbox";

class COutbox
{
  public:
    explicit COutbox(const CMailbox& mailbox) : m_mailbox(mailbox) {}
    COutbox(const COutbox&) = delete;
    COutbox& operator=(const COutbox&) = delete;

    // Appends the letters of the file. A missing file holds none and is not
    // made; on damage the letters read before it stay, the file is set aside
    // and CArchiveException says what and where.
    void Load(OnDamage onDamage = OnDamage::SetAside);
    void Save() const;
    // The mailbox's file name with kOutboxSuffix unless set.
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const;

    // Puts a letter at the end and gives it the next id; does not save.
    CEmail* Add(const std::string& from, const std::string& to, const std::string& line, std::uint32_t time,
                const std::string& uniqueText);
    // Takes the letter with this id out (not saved); none when there is none.
    std::unique_ptr<CEmail> Take(std::uint32_t id);
    void PutBack(std::unique_ptr<CEmail> letter, int index);
    int IndexOf(std::uint32_t id) const;

    // A letter being sent right now by the send screen: the retry leaves it
    // alone. Not stored: after a restart no letter is in flight.
    void SetInFlight(std::uint32_t id, bool inFlight);
    bool IsInFlight(std::uint32_t id) const { return m_inFlight.count(id) != 0; }

    CEmail* FindById(std::uint32_t id) const;
    int GetCount() const { return static_cast<int>(m_arrLetters.size()); }
    CEmail* GetAt(int index) const { return m_arrLetters.at(static_cast<std::size_t>(index)).get(); }

  private:
    const CMailbox& m_mailbox;
    std::string m_strFileName;
    std::vector<std::unique_ptr<CEmail>> m_arrLetters;
    std::set<std::uint32_t> m_inFlight;
};

// What a letter's fields mean in the outbox.
inline std::string OutboxUniqueText(const CEmail& letter)
{
    return letter.GetPath();
}
inline bool OutboxTryBegun(const CEmail& letter)
{
    return letter.IsRead();
}
