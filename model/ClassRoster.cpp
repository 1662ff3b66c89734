/*
 * Keeps which class each child is in, and whether a class keeps its children friends, in a
 * tab-separated text file beside the user list. Load and Save share that format: a "class" line
 * with name and mark, and a "member" line with id, class and adults. Between them the two maps are
 * changed in memory only, so a change lasts only if Save is called.
 */
#include "model/ClassRoster.h"

#include "platform/FileIo.h"

#include <fstream>
#include <sstream>

namespace
{

// Save writes these words and Load looks for them; changing one makes lines in existing files go
// unread.
constexpr char kClassLine[] = "class";
constexpr char kMemberLine[] = "member";
constexpr char kFriendsMark[] = "friends";

// getline gives no empty field after a last separator, so it is added by hand: "a", tab gives "a"
// and an empty field.
std::vector<std::string> SplitAt(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

// Tabs and line breaks would break the line apart; they are never in a name.
std::string OneField(std::string text)
{
    for (char& c : text)
    {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

// Accepts 1 to 4294967295 in digits only. The limit of ten characters keeps stoull from
// overflowing, and the range test then refuses values such as 4294967296.
std::optional<std::uint32_t> ReadId(const std::string& text)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long value = std::stoull(text);
    if (value == 0 || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

// "data/userlist.vimlo" gives "data/userclasses.txt"; a path without a slash gives the bare file
// name.
std::string CClassRoster::PathBeside(const std::string& userListPath)
{
    const std::size_t slash = userListPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : userListPath.substr(0, slash + 1);
    return folder + "userclasses.txt";
}

// A file that cannot be opened gives an empty roster. Lines that fit neither form, the heading
// among them, are passed over, and a later line for the same id or class replaces an earlier one.
CClassRoster CClassRoster::Load(const std::string& path)
{
    CClassRoster roster;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        // The file is opened as binary, so a carriage return is still there and would become part
        // of the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> fields = SplitAt(line, '\t');
        // Any mark other than "friends" is read as not keeping friends.
        if (fields.size() == 3 && fields[0] == kClassLine && !fields[1].empty())
            roster.m_friendsInClass[fields[1]] = fields[2] == kFriendsMark;
        else if (fields.size() >= 3 && fields[0] == kMemberLine && !fields[2].empty())
        {
            const std::optional<std::uint32_t> id = ReadId(fields[1]);
            if (!id)
                continue;
            Membership membership{fields[2], {}};
            if (fields.size() > 3)
            {
                for (const std::string& adult : SplitAt(fields[3], ' '))
                {
                    // Two spaces in a row give an empty piece, which is no adult.
                    if (!adult.empty())
                        membership.adults.push_back(adult);
                }
            }
            roster.m_members[*id] = std::move(membership);
        }
    }
    return roster;
}

void CClassRoster::Save(const std::string& path) const
{
    std::string text = "# Vimlo: the children's classes (kept beside userlist.vimlo)\n";
    for (const auto& [name, keep] : m_friendsInClass)
        text += std::string(kClassLine) + '\t' + OneField(name) + '\t' + (keep ? kFriendsMark : "-") + '\n';
    for (const auto& [id, membership] : m_members)
    {
        std::string adults;
        // Adults share one field with a space between them, so an address must not hold a space
        // itself.
        for (const std::string& adult : membership.adults)
            adults += (adults.empty() ? "" : " ") + OneField(adult);
        text += std::string(kMemberLine) + '\t' + std::to_string(id) + '\t' + OneField(membership.className) +
                '\t' + adults + '\n';
    }
    // The text is complete before the writer is made, and Commit comes only after the whole of it
    // has been written.
    platform::AtomicFileWriter file(path);
    file.Write(text.data(), text.size());
    file.Commit();
}

std::optional<CClassRoster::Membership> CClassRoster::Find(std::uint32_t userId) const
{
    const auto found = m_members.find(userId);
    if (found == m_members.end())
        return std::nullopt;
    return found->second;
}

void CClassRoster::Set(std::uint32_t userId, Membership membership)
{
    // A new class starts without the friends mark, and one already known keeps its own. This must
    // come before the move below, which empties the name used as key.
    if (!m_friendsInClass.contains(membership.className))
        m_friendsInClass[membership.className] = false;
    m_members[userId] = std::move(membership);
}

void CClassRoster::Remove(std::uint32_t userId)
{
    // The class and its mark stay even when its last child is gone; an id not in the roster
    // changes nothing.
    m_members.erase(userId);
}

// Looks through the whole roster for an exact match of the name, letter case included. Ids are
// returned without asking whether a user still has them.
std::vector<std::uint32_t> CClassRoster::Members(const std::string& className) const
{
    std::vector<std::uint32_t> ids;
    for (const auto& [id, membership] : m_members)
    {
        if (membership.className == className)
            ids.push_back(id);
    }
    return ids;
}

bool CClassRoster::KeepsFriends(const std::string& className) const
{
    // Uses find so that asking about an unknown class answers false without adding it.
    const auto found = m_friendsInClass.find(className);
    return found != m_friendsInClass.end() && found->second;
}

void CClassRoster::SetKeepsFriends(const std::string& className, bool keep)
{
    // Adds the class if it is not known yet, even with no members.
    m_friendsInClass[className] = keep;
}
