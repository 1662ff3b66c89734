#pragma once
// Where the settings of this computer's user live, beside the stores: the
// passwords' key and the adult's small settings files.

#include <string>

namespace platform
{

// "vimlo" in the user's configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config, the home folder from $HOME or the password
// database. Empty when the user has no home folder: nothing is read from it,
// and saving there fails.
std::string ConfigFolder();

} // namespace platform
