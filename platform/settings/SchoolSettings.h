#pragma once
// Settings a school (or any administrator) gives every user of a computer, in
// a system folder: "vimlo" under each folder of $XDG_CONFIG_DIRS, in order
// ("/etc/xdg" when it is unset), the first folder that has a file winning.
//
// The same files as a user's own (access.conf, held-mail.conf, speech.conf,
// adult-pin) are the defaults for a user who has none of his or her own;
// "school.conf" adds the default mail servers (what a new user without servers
// of her own takes, as if the adult had set them) and what a user may not
// change:
//
//     smtp=smtp.skolen.no
//     pop3=imaps://imap.skolen.no
//     locked=servers,held-mail,speech,access,pin
//     class-list=/mnt/felles/klasse-2b.csv
//     class-friends=on
//
// A class list named there (a CSV file on a disk the school's computers
// share) is read at every start and brings new and changed children in, with
// everyone in a class friends with everyone when class-friends is on.
//
// A locked setting is read from the system folder alone (its defaults when the
// school wrote no file for it); a user's own file does not override it and
// the dialogs do not write it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum class SchoolSetting
{
    Servers,
    HeldMail,
    Speech,
    Access,
    Pin,
};

struct CSchoolSettings
{
    std::string smtpServer; // the default servers, empty when the school gives none
    std::string pop3Server;
    std::vector<SchoolSetting> locked;
    std::string classList; // the shared class list's path; empty for none
    bool friendsInClass = false;
    // What could not be read, in Norwegian for the adult; empty when all was well.
    std::string problem;

    bool IsLocked(SchoolSetting setting) const;
};

// The system folders to look in, first first: "vimlo" under each absolute
// folder of $XDG_CONFIG_DIRS, or "/etc/xdg/vimlo".
std::vector<std::string> SchoolFolders();

// The first system folder's file of that name that is there; none otherwise.
std::optional<std::string> SchoolSettingsFile(std::string_view fileName);

// The school's "school.conf"; no school settings when there is none.
CSchoolSettings LoadSchoolSettings();
CSchoolSettings ParseSchoolSettings(const std::string& text);

// The file a setting is read from: for a locked one the school's (empty, so
// the defaults, when it wrote none); otherwise the user's own when it is
// there, else the school's when that is there, else the user's.
std::string SettingsReadPath(std::string_view fileName, SchoolSetting setting);

// The line a dialog shows beside a setting the school has locked.
inline constexpr const char* kLockedBySchoolText = "Denne innstillingen er bestemt av skolen.";

} // namespace platform
