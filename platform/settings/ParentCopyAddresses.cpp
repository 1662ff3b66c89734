#include "platform/settings/ParentCopyAddresses.h"

#include "platform/settings/ProfileKey.h"
#include "platform/settings/SettingsFile.h"

#include <optional>

namespace platform
{

namespace
{

// One line per profile: room for many more profiles than a family or a class has.
constexpr std::size_t kLargestFile = 256 * 1024;

// An address goes on one line of its own: a line break cannot be in it.
bool FitsOnALine(const std::string& address)
{
    for (const char c : address)
    {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

} // namespace

std::string ParentCopiesPath(const std::string& programFolder)
{
    return programFolder + "parent-copies.conf";
}

std::map<std::uint32_t, std::string> ParseParentCopies(const std::string& text)
{
    std::map<std::uint32_t, std::string> addresses;
    ForEachSetting(text,
                   [&](std::string_view key, std::string_view value)
                   {
                       const std::optional<std::uint32_t> id = ProfileKey(key);
                       if (!id)
                           return;
                       // The last line for a profile counts, as the file is written.
                       if (value.empty() || value.find('\0') != std::string_view::npos)
                           addresses.erase(*id);
                       else
                           addresses[*id] = std::string(value);
                   });
    return addresses;
}

std::map<std::uint32_t, std::string> LoadParentCopies(const std::string& path)
{
    const std::optional<std::string> text = ReadSettingsFile(path, kLargestFile);
    return text ? ParseParentCopies(*text) : std::map<std::uint32_t, std::string>();
}

std::string ParentCopyAddress(const std::string& path, std::uint32_t userId)
{
    const std::map<std::uint32_t, std::string> addresses = LoadParentCopies(path);
    const auto found = addresses.find(userId);
    return found == addresses.end() ? std::string() : found->second;
}

void SaveParentCopyAddress(const std::string& path, std::uint32_t userId, const std::string& address)
{
    std::map<std::uint32_t, std::string> addresses = LoadParentCopies(path);
    if (address.empty() || !FitsOnALine(address))
        addresses.erase(userId);
    else
        addresses[userId] = address;
    std::string text;
    for (const auto& [id, to] : addresses)
        text += std::to_string(id) + "=" + to + "\n";
    WriteSettingsFile(path, text);
}

} // namespace platform
