#pragma once
// The adult's speech settings: whether the program speaks, and how fast. They
// belong to the machine's user, not to the stores, so they live in a small
// text file in the user's configuration folder:
//
//     speech=on
//     rate=150
//
// A missing or damaged file, or a line that cannot be read, gives the default
// for what it would have set.

#include <string>

namespace platform
{

struct CSpeechSettings
{
    // Words a minute: slow enough for a child to follow at the default.
    static constexpr int kMinRate = 80;
    static constexpr int kMaxRate = 250;
    static constexpr int kDefaultRate = 150;

    bool enabled = true;
    int rate = kDefaultRate;

    bool operator==(const CSpeechSettings&) const = default;
};

// "vimlo/speech.conf" in the user's configuration folder ($XDG_CONFIG_HOME, or ~/.config).
std::string SpeechSettingsPath();
// The file the setting is read from: the school's when it locked the setting
// or the user has none of his or her own (platform/settings/SchoolSettings.h).
std::string SpeechSettingsReadPath();

// The settings in the file; the defaults when it is missing or unreadable.
CSpeechSettings LoadSpeechSettings(const std::string& path);
// The settings in the file's text.
CSpeechSettings ParseSpeechSettings(const std::string& text);
std::string FormatSpeechSettings(const CSpeechSettings& settings);
// Writes the file (making its folder); throws platform::FileError on failure.
void SaveSpeechSettings(const std::string& path, const CSpeechSettings& settings);

} // namespace platform
