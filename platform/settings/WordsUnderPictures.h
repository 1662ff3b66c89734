#pragma once
// Which children see each symbol's word under its picture, on the compose
// canvas and the message screen. The adult sets it per child in the user
// editor; off unless set. It belongs to the profiles, so it lives beside the
// user list, in the program folder, as a small text file that leaves the
// store files as they are:
//
//     12=on
//
// one line per profile that has them on, by the profile's id ("off" is read
// too). A missing or damaged file, or
// a line that cannot be read, leaves the words off.

#include <cstdint>
#include <set>
#include <string>

namespace platform
{

// "words-under-pictures.conf" in `programFolder` (which ends with "/").
std::string WordsUnderPicturesPath(const std::string& programFolder);

// The ids of the profiles that have the words on, as the text or file says.
std::set<std::uint32_t> ParseWordsUnderPictures(const std::string& text);
std::set<std::uint32_t> LoadWordsUnderPictures(const std::string& path);
bool HasWordsUnderPictures(const std::string& path, std::uint32_t userId);

// Sets one profile's choice and writes the file, keeping the others' lines;
// throws platform::FileError when it cannot be written.
void SaveWordsUnderPictures(const std::string& path, std::uint32_t userId, bool on);

} // namespace platform
