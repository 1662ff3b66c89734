#include "platform/settings/HeldMailSetting.h"

#include "platform/settings/SchoolSettings.h"
#include "platform/settings/SettingsFile.h"

#include <optional>
#include <string_view>

namespace platform
{

std::string HeldMailSettingPath()
{
    return SettingsPath("held-mail.conf");
}

std::string HeldMailSettingReadPath()
{
    return SettingsReadPath("held-mail.conf", SchoolSetting::HeldMail);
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
