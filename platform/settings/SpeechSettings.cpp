#include "platform/settings/SpeechSettings.h"

#include "platform/settings/SchoolSettings.h"
#include "platform/settings/SettingsFile.h"

#include <charconv>
#include <optional>

namespace platform
{

namespace
{

// The value of one line, or the setting unchanged when the value is not one it takes.
void ApplyLine(std::string_view key, std::string_view value, CSpeechSettings& settings)
{
    if (key == "speech")
    {
        if (value == "on" || value == "off")
            settings.enabled = value == "on";
    }
    else if (key == "rate")
    {
        int rate = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rate);
        if (error == std::errc() && end == value.data() + value.size() && rate >= CSpeechSettings::kMinRate &&
            rate <= CSpeechSettings::kMaxRate)
            settings.rate = rate;
    }
}

} // namespace

std::string SpeechSettingsPath()
{
    return SettingsPath("speech.conf");
}

std::string SpeechSettingsReadPath()
{
    return SettingsReadPath("speech.conf", SchoolSetting::Speech);
}

CSpeechSettings ParseSpeechSettings(const std::string& text)
{
    CSpeechSettings settings;
    ForEachSetting(text,
                   [&](std::string_view key, std::string_view value) { ApplyLine(key, value, settings); });
    return settings;
}

CSpeechSettings LoadSpeechSettings(const std::string& path)
{
    const std::optional<std::string> text = ReadSettingsFile(path);
    return text ? ParseSpeechSettings(*text) : CSpeechSettings();
}

std::string FormatSpeechSettings(const CSpeechSettings& settings)
{
    return std::string("speech=") + (settings.enabled ? "on" : "off") +
           "\nrate=" + std::to_string(settings.rate) + "\n";
}

void SaveSpeechSettings(const std::string& path, const CSpeechSettings& settings)
{
    WriteSettingsFile(path, FormatSpeechSettings(settings));
}

} // namespace platform
