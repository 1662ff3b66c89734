#pragma once
// Windows-1252 is the code page of every text the program stores. These helpers
// convert it to and from UTF-8/UTF-16 and lower-case it by its own letter rules.

#include <string>
#include <string_view>

namespace platform
{

// The Unicode code point of one Windows-1252 byte (five bytes are undefined and
// map to themselves, as Windows does).
char32_t Cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte for a code point, or '?' when the code page has none.
char UnicodeToCp1252(char32_t codePoint);

std::string Cp1252ToUtf8(std::string_view cp1252);

// What becomes of a character that has no Windows-1252 byte, and of a byte
// that is not well-formed UTF-8: a '?' in its place, or nothing.
enum class Unmappable
{
    Question,
    Drop,
};

std::string Utf8ToCp1252(std::string_view utf8, Unmappable unmappable = Unmappable::Question);

// Lower case by the Windows-1252 letter rules: A-Z, the Latin-1 capitals
// (except the multiplication sign) and the four capitals at 0x8A, 0x8C, 0x8E, 0x9F.
char ToLowerCp1252(char c);
std::string ToLowerCp1252(std::string_view text);

} // namespace platform
