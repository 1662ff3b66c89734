#pragma once
// The adult's choice whether mail from anyone who is not the reader's friend
// waits for an adult before the child sees it. It belongs to the machine's
// user, not to the stores, so it lives in a small text file in the user's
// configuration folder:
//
//     hold=on
//
// Holding is the default: a missing or damaged file, or a line that cannot be
// read, holds.

#include <string>

namespace platform
{

// "vimlo/held-mail.conf" in the user's configuration folder ($XDG_CONFIG_HOME,
// or ~/.config).
std::string HeldMailSettingPath();
// The file the setting is read from: the school's when it locked the setting
// or the user has none of his or her own (platform/settings/SchoolSettings.h).
std::string HeldMailSettingReadPath();

// Whether mail from strangers is held, as the file says.
bool LoadHoldStrangers(const std::string& path);
bool ParseHoldStrangers(const std::string& text);
// Writes the file (making its folder); throws platform::FileError on failure.
void SaveHoldStrangers(const std::string& path, bool hold);

} // namespace platform
