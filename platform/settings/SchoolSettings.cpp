#include "platform/settings/SchoolSettings.h"

#include "platform/FileIo.h"
#include "platform/settings/SettingsFile.h"

#include <algorithm>
#include <cstdlib>

namespace platform
{

namespace
{

constexpr const char* kSchoolFile = "school.conf";
constexpr const char* kDefaultSystemFolders = "/etc/xdg";

struct LockName
{
    std::string_view name;
    SchoolSetting setting;
};
constexpr LockName kLockNames[] = {
    {"servers", SchoolSetting::Servers}, {"held-mail", SchoolSetting::HeldMail},
    {"speech", SchoolSetting::Speech},   {"access", SchoolSetting::Access},
    {"pin", SchoolSetting::Pin},
};

} // namespace

bool CSchoolSettings::IsLocked(SchoolSetting setting) const
{
    return std::find(locked.begin(), locked.end(), setting) != locked.end();
}

std::vector<std::string> SchoolFolders()
{
    const char* variable = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = variable != nullptr && *variable != '\0' ? variable : kDefaultSystemFolders;
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= list.size())
    {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        const std::string folder = list.substr(start, colon - start);
        // Relative entries are to be ignored, as for the user's own folder.
        if (!folder.empty() && folder.front() == '/')
            folders.push_back(folder + "/vimlo");
        start = colon + 1;
    }
    return folders;
}

std::optional<std::string> SchoolSettingsFile(std::string_view fileName)
{
    for (const std::string& folder : SchoolFolders())
    {
        const std::string path = folder + "/" + std::string(fileName);
        if (IsPlainFile(path))
            return path;
    }
    return std::nullopt;
}

CSchoolSettings ParseSchoolSettings(const std::string& text)
{
    CSchoolSettings school;
    ForEachSetting(text,
                   [&](std::string_view key, std::string_view value)
                   {
                       if (key == "smtp")
                           school.smtpServer = std::string(value);
                       else if (key == "pop3")
                           school.pop3Server = std::string(value);
                       else if (key == "class-list")
                           school.classList = std::string(value);
                       else if (key == "class-friends")
                           school.friendsInClass = value == "on";
                       else if (key == "locked")
                       {
                           std::size_t start = 0;
                           while (start <= value.size())
                           {
                               const std::size_t comma = std::min(value.find(',', start), value.size());
                               std::string_view name = value.substr(start, comma - start);
                               while (!name.empty() && name.front() == ' ')
                                   name.remove_prefix(1);
                               while (!name.empty() && name.back() == ' ')
                                   name.remove_suffix(1);
                               const auto* known =
                                   std::find_if(std::begin(kLockNames), std::end(kLockNames),
                                                [name](const LockName& lock) { return lock.name == name; });
                               if (known != std::end(kLockNames))
                                   school.locked.push_back(known->setting);
                               else if (!name.empty())
                                   school.problem = "Skolens innstillinger nevner en ukjent innstilling: \"" +
                                                    std::string(name) + "\".";
                               start = comma + 1;
                           }
                       }
                   });
    return school;
}

CSchoolSettings LoadSchoolSettings()
{
    const std::optional<std::string> path = SchoolSettingsFile(kSchoolFile);
    if (!path)
        return {};
    const std::optional<std::string> text = ReadSettingsFile(*path);
    if (!text)
    {
        CSchoolSettings unread;
        unread.problem = "Skolens innstillinger i \"" + PathInMessage(*path) + "\" kunne ikke leses.";
        return unread;
    }
    return ParseSchoolSettings(*text);
}

std::string SettingsReadPath(std::string_view fileName, SchoolSetting setting)
{
    const std::optional<std::string> school = SchoolSettingsFile(fileName);
    if (LoadSchoolSettings().IsLocked(setting))
        return school.value_or(std::string());
    const std::string own = SettingsPath(fileName);
    if (!own.empty() && IsPlainFile(own))
        return own;
    return school.value_or(own);
}

} // namespace platform
