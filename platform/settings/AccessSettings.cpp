#include "platform/settings/AccessSettings.h"

#include "platform/settings/SchoolSettings.h"
#include "platform/settings/SettingsFile.h"

#include <charconv>
#include <optional>

namespace platform
{

namespace
{

std::optional<int> NumberIn(std::string_view value, int least, int most)
{
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || number < least || number > most)
        return std::nullopt;
    return number;
}

void SetFlag(std::string_view value, bool& flag)
{
    if (value == "on" || value == "off")
        flag = value == "on";
}

// The value of one line, or the setting unchanged when the value is not one it takes.
void ApplyLine(std::string_view key, std::string_view value, CAccessSettings& settings)
{
    if (key == "tap")
        SetFlag(value, settings.tapToPlace);
    else if (key == "scanning")
        SetFlag(value, settings.scanning);
    else if (key == "tremor")
        settings.tremorMs = NumberIn(value, CAccessSettings::kMinTremor, CAccessSettings::kMaxTremor)
                                .value_or(settings.tremorMs);
    else if (key == "pace")
        settings.paceMs =
            NumberIn(value, CAccessSettings::kMinPace, CAccessSettings::kMaxPace).value_or(settings.paceMs);
    else if (key == "switches")
        settings.switches = NumberIn(value, 1, 2).value_or(settings.switches);
    else if (key == "pick")
    {
        if (value == "space")
            settings.pick = ScanSwitch::Space;
        else if (value == "enter")
            settings.pick = ScanSwitch::Enter;
        else if (value == "mouse")
            settings.pick = ScanSwitch::Mouse;
    }
}

const char* SwitchName(ScanSwitch pick)
{
    switch (pick)
    {
    case ScanSwitch::Enter:
        return "enter";
    case ScanSwitch::Mouse:
        return "mouse";
    case ScanSwitch::Space:
        break;
    }
    return "space";
}

} // namespace

std::string AccessSettingsPath()
{
    return SettingsPath("access.conf");
}

std::string AccessSettingsReadPath()
{
    return SettingsReadPath("access.conf", SchoolSetting::Access);
}

CAccessSettings ParseAccessSettings(const std::string& text)
{
    CAccessSettings settings;
    ForEachSetting(text,
                   [&](std::string_view key, std::string_view value) { ApplyLine(key, value, settings); });
    return settings;
}

CAccessSettings LoadAccessSettings(const std::string& path)
{
    const std::optional<std::string> text = ReadSettingsFile(path);
    return text ? ParseAccessSettings(*text) : CAccessSettings();
}

std::string FormatAccessSettings(const CAccessSettings& settings)
{
    return std::string("tap=") + (settings.tapToPlace ? "on" : "off") +
           "\ntremor=" + std::to_string(settings.tremorMs) +
           "\nscanning=" + (settings.scanning ? "on" : "off") + "\npace=" + std::to_string(settings.paceMs) +
           "\nswitches=" + std::to_string(settings.switches) + "\npick=" + SwitchName(settings.pick) + "\n";
}

void SaveAccessSettings(const std::string& path, const CAccessSettings& settings)
{
    WriteSettingsFile(path, FormatAccessSettings(settings));
}

} // namespace platform
