#pragma once
// Which class each child belongs to, the adults to copy on the child's mail,
// and which classes keep everyone friends with everyone. Kept in a small text
// file beside "userlist.vimlo" so that the user list keeps its format: one
// line per class and per child, fields separated by tabs, UTF-8. Reading is
// lenient (a line it does not understand is skipped); writing replaces the
// file only when all of it is on disk.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CClassRoster
{
  public:
    struct Membership
    {
        std::string className;           // UTF-8
        std::vector<std::string> adults; // addresses to copy, for a later feature

        bool operator==(const Membership&) const = default;
    };

    // The side file for a user list kept at `userListPath`.
    static std::string PathBeside(const std::string& userListPath);

    // Reads `path`; a missing or unreadable file gives an empty roster.
    static CClassRoster Load(const std::string& path);
    // Writes `path`; throws platform::FileError when it cannot.
    void Save(const std::string& path) const;

    std::optional<Membership> Find(std::uint32_t userId) const;
    void Set(std::uint32_t userId, Membership membership);
    void Remove(std::uint32_t userId);
    // The ids of the class's children, smallest first.
    std::vector<std::uint32_t> Members(const std::string& className) const;

    bool KeepsFriends(const std::string& className) const;
    void SetKeepsFriends(const std::string& className, bool keep);

    bool operator==(const CClassRoster&) const = default;

  private:
    std::map<std::uint32_t, Membership> m_members;
    std::map<std::string, bool> m_friendsInClass;
};
