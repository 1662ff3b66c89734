#pragma once
// Which children's mail a parent gets a copy of, and at which address: the
// copy of every letter the child sends (a blind copy on the same delivery),
// of every letter the child gets, and of every letter that waits for an
// adult (forwarded as an attachment). The adult sets it per child in the
// user editor; off unless set. Like the words under the pictures it belongs
// to the profiles, so it lives beside the user list, in the program folder,
// leaving the store files as they are:
//
//     12=mor@example.no
//
// one line per profile that has a parent's address, by the profile's id, the
// address as typed (Windows-1252). A missing or damaged file, a line that
// cannot be read or an empty address leaves the copies off.

#include <cstdint>
#include <map>
#include <string>

namespace platform
{

// "parent-copies.conf" in `programFolder` (which ends with "/").
std::string ParentCopiesPath(const std::string& programFolder);

// The parent's address by profile id, as the text or file says.
std::map<std::uint32_t, std::string> ParseParentCopies(const std::string& text);
std::map<std::uint32_t, std::string> LoadParentCopies(const std::string& path);
// The parent's address for the profile; empty when its copies are off.
std::string ParentCopyAddress(const std::string& path, std::uint32_t userId);

// Sets one profile's address (empty, or one with a line break that no line
// could hold: off) and writes the file, keeping the others' lines; throws
// platform::FileError when it cannot be written.
void SaveParentCopyAddress(const std::string& path, std::uint32_t userId, const std::string& address);

} // namespace platform
