#pragma once
// What a symbol picture's file name says: its category and its name.

#include <string>
#include <string_view>

inline constexpr int kCategoryCount = 8;

// The category of a file: the first of "hum", "food", "house", "misc", "mood",
// "natur", "play", "trav" found anywhere in the lower-cased name (0 to 7), or
// -1 when the name holds none of them.
int CategoryOfFileName(std::string_view fileName);
// The keyword of a category (0 to 7); empty for another number.
std::string_view CategoryKeyword(int category);

// The symbol's name: the file name less every trailing '.', 'b', 'm' and 'p'
// (so "sun.bmp" is "sun", and "lamp.bmp" is "la"; "SUN.BMP" stays whole).
std::string SymbolNameOfFileName(std::string_view fileName);
