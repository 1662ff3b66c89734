#pragma once
// The text form of a symbol message: "VIMLO: " and one word plus one space per symbol.

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kSymbolLinePrefix = "VIMLO: ";

// The words after the first "VIMLO: " of a body, in order. Trailing white space
// is dropped; only spaces separate words, so two spaces in a row give an empty
// word. A body without the prefix gives none.
std::vector<std::string> SymbolLineWords(std::string_view body);
