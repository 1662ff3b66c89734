#pragma once
// Small helpers for text read byte by byte, where only ASCII letters and
// blanks count (protocol lines, header fields, file formats). Letters of
// Windows-1252 are lower-cased by its own rules in Windows1252.h.

#include <string>
#include <string_view>

namespace platform
{

// Space, tab, carriage return, line feed.
constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The blanks, vertical tab and form feed: what C's isspace takes in the "C" locale.
constexpr bool IsAsciiSpace(char c)
{
    return IsBlank(c) || c == '\v' || c == '\f';
}

constexpr char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ToLowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = ToLowerAscii(c);
    return lower;
}

constexpr char ToUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ToUpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = ToUpperAscii(c);
    return upper;
}

// `text` without the blanks at either end.
constexpr std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (ToLowerAscii(text[i]) != ToLowerAscii(start[i]))
            return false;
    return true;
}

constexpr bool EndsWithNoCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && StartsWithNoCase(text.substr(text.size() - end.size()), end);
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// The value of a hexadecimal digit, or -1.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Calls `visit` with each line of `text`, without its CR LF or LF, until it
// returns false.
template <typename Visit> void ForEachLine(std::string_view text, Visit&& visit)
{
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const std::size_t lf = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!visit(line))
            return;
        if (lf == std::string_view::npos)
            return;
        pos = lf + 1;
    }
}

} // namespace platform
