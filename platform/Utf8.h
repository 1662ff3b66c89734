#pragma once
// The program's one UTF-8 reader and writer. Mail, command lines and the
// speech engine speak UTF-8; everything stored is Windows-1252 (Windows1252.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace platform
{

// One character read from UTF-8: its code point and how many bytes it took.
// A byte that starts no well-formed sequence gives `valid` false and length 1,
// so that a reader skips it and goes on.
struct Utf8Char
{
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};

// The character that starts at byte `at` of `text` (at < text.size()).
Utf8Char ReadUtf8(std::string_view text, std::size_t at);

// Whether every byte of `text` belongs to a well-formed UTF-8 sequence.
bool IsUtf8(std::string_view text);

// Appends the UTF-8 bytes of `codePoint` (up to U+10FFFF) to `out`.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace platform
