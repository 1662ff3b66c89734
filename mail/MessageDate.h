#pragma once
// When a letter was written, from its Date line: RFC 5322's date-time with
// the obsolete forms mail programs still send (two-digit years, named zones,
// no seconds, no weekday, comments), and the Windows zone names that earlier
// Vimlo letters carry.

#include <ctime>
#include <optional>
#include <string_view>

// The moment the value of a Date line names, in seconds since 1970 (UTC);
// none for a value that is not a date. A zone that names nothing known
// counts as UTC.
std::optional<std::time_t> ReadMessageDate(std::string_view value);

// The time to file a letter under: its Date line's moment, or `fetched` when
// the line cannot be read, lies before 1970, or lies more than a day after
// `fetched` (a sender's clock far ahead would keep the letter on top for good).
std::time_t LetterTime(std::string_view dateValue, std::time_t fetched);
