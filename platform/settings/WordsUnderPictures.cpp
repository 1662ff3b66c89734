#include "platform/settings/WordsUnderPictures.h"

#include "platform/settings/ProfileKey.h"
#include "platform/settings/SettingsFile.h"

namespace platform
{

namespace
{

// One line per profile: room for many more profiles than a family or a class has.
constexpr std::size_t kLargestFile = 256 * 1024;

} // namespace

std::string WordsUnderPicturesPath(const std::string& programFolder)
{
    return programFolder + "words-under-pictures.conf";
}

std::set<std::uint32_t> ParseWordsUnderPictures(const std::string& text)
{
    std::set<std::uint32_t> on;
    ForEachSetting(text,
                   [&](std::string_view key, std::string_view value)
                   {
                       const std::optional<std::uint32_t> id = ProfileKey(key);
                       if (!id)
                           return;
                       // The last line for a profile counts, as the file is written.
                       if (value == "on")
                           on.insert(*id);
                       else if (value == "off")
                           on.erase(*id);
                   });
    return on;
}

std::set<std::uint32_t> LoadWordsUnderPictures(const std::string& path)
{
    const std::optional<std::string> text = ReadSettingsFile(path, kLargestFile);
    return text ? ParseWordsUnderPictures(*text) : std::set<std::uint32_t>();
}

bool HasWordsUnderPictures(const std::string& path, std::uint32_t userId)
{
    return LoadWordsUnderPictures(path).count(userId) > 0;
}

void SaveWordsUnderPictures(const std::string& path, std::uint32_t userId, bool on)
{
    std::set<std::uint32_t> users = LoadWordsUnderPictures(path);
    if (on)
        users.insert(userId);
    else
        users.erase(userId);
    std::string text;
    for (const std::uint32_t id : users)
        text += std::to_string(id) + "=on\n";
    WriteSettingsFile(path, text);
}

} // namespace platform
