#pragma once
// Senders an adult has blocked for one child: their later mail to that child
// is taken off the server and dropped, never filed or held, and only counted,
// so that the adult sees how much was kept out and can unblock. Kept in a
// small text file of its own beside the mailbox ("emails.vimlo.blocked"), one
// line "reader TAB sender TAB count" per block; the store files never hold it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kBlockedSendersSuffix = ".blocked";

struct BlockedSender
{
    std::string reader; // the child's address, as e-mails are filed under it
    std::string sender;
    std::uint32_t dropped = 0; // letters kept out since the block
};

class CBlockedSenders
{
  public:
    // Replaces the list with the file's. A missing or unreadable file blocks
    // nobody; a line without a reader and a sender is skipped, one with a
    // count that cannot be read counts 0.
    void Load(const std::string& path);
    // Throws platform::FileError. Makes no file for an empty list that has none.
    void Save(const std::string& path) const;

    // Letter case does not count in either address.
    bool IsBlocked(const std::string& reader, const std::string& sender) const;
    // False when the pair is blocked already.
    bool Block(const std::string& reader, const std::string& sender);
    // False when the pair was not blocked.
    bool Unblock(const std::string& reader, const std::string& sender);
    // Counts one more letter kept out; false when the pair is not blocked.
    bool CountDropped(const std::string& reader, const std::string& sender);

    const std::vector<BlockedSender>& GetAll() const { return m_arrBlocked; }

  private:
    std::ptrdiff_t IndexOf(const std::string& reader, const std::string& sender) const;
    BlockedSender* Find(const std::string& reader, const std::string& sender);
    std::vector<BlockedSender> m_arrBlocked;
};
