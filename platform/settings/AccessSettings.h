#pragma once
// How a child who cannot drag works the program, as the adult sets it: tap to
// place on the compose screen with a filter against repeated taps, and
// scanning with one or two switches. Like the speech settings they belong to
// the machine's user, not to the stores, so they live in a small text file in
// the user's configuration folder:
//
//     tap=on
//     tremor=400
//     scanning=off
//     pace=1500
//     switches=1
//     pick=space
//
// A missing or damaged file, or a line that cannot be read, gives the default
// for what it would have set.

#include <string>

namespace platform
{

// What picks the item in focus while scanning (with two switches, the other
// key of Space and Enter steps).
enum class ScanSwitch
{
    Space,
    Enter,
    Mouse,
};

struct CAccessSettings
{
    // Taps closer together than this are taken as one (milliseconds).
    static constexpr int kMinTremor = 0;
    static constexpr int kMaxTremor = 3000;
    static constexpr int kDefaultTremor = 400;
    // How long the scanning focus stays on each item (milliseconds).
    static constexpr int kMinPace = 500;
    static constexpr int kMaxPace = 10000;
    static constexpr int kDefaultPace = 1500;

    bool tapToPlace = true;
    int tremorMs = kDefaultTremor;
    bool scanning = false;
    int paceMs = kDefaultPace;
    int switches = 1; // 1: the focus steps by itself; 2: one switch steps, the other picks
    ScanSwitch pick = ScanSwitch::Space;

    bool operator==(const CAccessSettings&) const = default;
};

// "vimlo/access.conf" in the user's configuration folder ($XDG_CONFIG_HOME, or ~/.config).
std::string AccessSettingsPath();
// The file the setting is read from: the school's when it locked the setting
// or the user has none of his or her own (platform/settings/SchoolSettings.h).
std::string AccessSettingsReadPath();

// The settings in the file; the defaults when it is missing or unreadable.
CAccessSettings LoadAccessSettings(const std::string& path);
// The settings in the file's text.
CAccessSettings ParseAccessSettings(const std::string& text);
std::string FormatAccessSettings(const CAccessSettings& settings);
// Writes the file (making its folder); throws platform::FileError on failure.
void SaveAccessSettings(const std::string& path, const CAccessSettings& settings);

} // namespace platform
