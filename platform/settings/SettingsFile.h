#pragma once
// The adult's small settings files under the user's configuration folder:
// "key=value" lines, read leniently (unknown keys and bad lines are passed
// over) and written whole, atomically.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform
{

// The settings file of that name in the configuration folder
// (platform/ConfigFolder.h); empty when the user has no home folder, so that
// nothing is read and saving fails.
std::string SettingsPath(std::string_view fileName);

// Calls `apply` with the key and value of every "key=value" line of `text`,
// both without surrounding blanks; lines without "=" and comments (a first
// "#") are passed over.
void ForEachSetting(std::string_view text,
                    const std::function<void(std::string_view key, std::string_view value)>& apply);

// The file's text; nothing when it is missing, unreadable or longer than a
// settings file can be (`largest` bytes; a few lines unless a file says more).
std::optional<std::string> ReadSettingsFile(const std::string& path, std::size_t largest = 4096);

// Writes `text` as the whole file, atomically, first making the folders
// above it that are missing (for the user alone). Throws FileError.
void WriteSettingsFile(const std::string& path, const std::string& text);

} // namespace platform
