#pragma once
// The recipients who get the symbol line alone, without the pictures, because
// their mail program takes no more. The adult's choice for this machine's
// user, kept outside the stores in a small text file in the user's
// configuration folder, one address per line (compared without regard to case).

#include <set>
#include <string>

namespace platform
{

// "vimlo/plain-mail.conf" in the user's configuration folder ($XDG_CONFIG_HOME, or ~/.config).
std::string PlainMailListPath();

// The addresses in the file, in lower case; none when it is missing or unreadable.
std::set<std::string> LoadPlainMailList(const std::string& path);
// Writes the file (making its folder); throws platform::FileError on failure.
void SavePlainMailList(const std::string& path, const std::set<std::string>& addresses);
// Whether `address` is in the file.
bool IsPlainMailRecipient(const std::string& path, const std::string& address);

} // namespace platform
