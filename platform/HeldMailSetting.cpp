#include "platform/HeldMailSetting.h"

#include "platform/SettingsFile.h"

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace platform
{

namespace
{

std::string ConfigFolder()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
    {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    return std::string(home != nullptr ? home : "") + "/.config";
}

} // namespace

std::string HeldMailSettingPath()
{
    return ConfigFolder() + "/vimlo/held-mail.conf";
}

bool ParseHoldStrangers(const std::string& text)
{
    bool hold = true;
    ForEachSetting(text,
                   [&](std::string_view key, std::string_view value)
                   {
                       if (key == "hold" && (value == "on" || value == "off"))
                           hold = value == "on";
                   });
    return hold;
}

bool LoadHoldStrangers(const std::string& path)
{
    const std::optional<std::string> text = ReadSettingsFile(path);
    return text ? ParseHoldStrangers(*text) : true;
}

void SaveHoldStrangers(const std::string& path, bool hold)
{
    WriteSettingsFile(path, std::string("hold=") + (hold ? "on" : "off") + "\n");
}

} // namespace platform
