#pragma once
// Messages for the adult: what went wrong while the children used the
// program (a letter that could not be sent, with the server's words and the
// advice), kept until the adult has read and deleted them. The child is
// shown a picture instead.
//
// They live beside the mailbox, its file name with ".messages" added, in
// the archive encoding: a DWORD count, then for each message its time (4
// bytes, seconds since 1970) and its text (a string, Windows-1252).

#include "model/StoreFile.h"

#include <cstdint>
#include <string>
#include <vector>

class CMailbox;

inline constexpr const char* kAdultMessagesSuffix = ".messages";

struct AdultMessage
{
    std::uint32_t time = 0;
    std::string text;
};

class CAdultMessages
{
  public:
    explicit CAdultMessages(const CMailbox& mailbox) : m_mailbox(mailbox) {}
    CAdultMessages(const CAdultMessages&) = delete;
    CAdultMessages& operator=(const CAdultMessages&) = delete;

    // Appends the messages of the file; a missing file holds none and is not made.
    void Load(OnDamage onDamage = OnDamage::SetAside);
    void Save() const;
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const;

    // Most messages kept: the oldest go first, so that a server down for a
    // week does not fill the disk with the same failure.
    static constexpr int kMaxMessages = 200;
    void Add(std::uint32_t time, std::string text);
    void RemoveAt(int index);
    int GetCount() const { return static_cast<int>(m_arrMessages.size()); }
    const AdultMessage& GetAt(int index) const { return m_arrMessages.at(static_cast<std::size_t>(index)); }

  private:
    const CMailbox& m_mailbox;
    std::string m_strFileName;
    std::vector<AdultMessage> m_arrMessages;
};
