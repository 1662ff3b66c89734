#pragma once
// A reply's own words, without what it quotes.

#include <string>
#include <string_view>

// What the writer wrote himself: the lines of `text` before a reply's
// "On ... wrote:" or "... skrev:" line (or an "-----Original Message-----"
// line, or a signature's "-- "), without the quoted lines that start with ">"
// and without a phone's "Sent from my iPhone" footer.
std::string OwnText(std::string_view text);
