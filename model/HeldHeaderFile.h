#pragma once
// The side file of the held mail's header lines (HeldHeaders.h), beside
// "emails.vimlo.held" with ".headers" added, so that the held file keeps the
// mailbox's own format: one line "id TAB field TAB field..." per held letter
// that has any, in the held mail's order. Older code never reads it.

#include <cstdint>
#include <map>
#include <string>

inline constexpr const char* kHeldHeadersSuffix = ".headers";

// The header lines by id. A missing or unreadable file gives none; a line that
// does not start with an id and a tab is skipped, the others still count.
std::map<std::uint32_t, std::string> LoadHeldHeaderFile(const std::string& path);

// Writes the lines of these ids (fields ended by CR LF, as HeldHeaderLines
// makes them). Makes no file when there is nothing to write and none is there.
// Throws platform::FileError when it cannot be written.
void SaveHeldHeaderFile(const std::string& path, const std::map<std::uint32_t, std::string>& linesOfId);
