#include "model/TransferDecoding.h"

#include "platform/AsciiText.h"

#include <cstdint>

namespace
{

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

// Whether `text` is written as base64 is: lines of the base64 alphabet,
// blanks only at the ends of lines, "=" only as the padding at the end.
bool IsBase64Text(std::string_view text)
{
    std::size_t letters = 0;
    std::size_t padding = 0;
    bool blankSeen = false;
    for (const char c : text)
    {
        if (c == '\r' || c == '\n')
        {
            blankSeen = false;
            continue;
        }
        if (c == ' ' || c == '\t')
        {
            blankSeen = true;
            continue;
        }
        if (blankSeen)
            return false; // a blank inside a line: words, not base64
        if (c == '=')
        {
            if (++padding > 2)
                return false;
            continue;
        }
        if (padding > 0 || Base64Value(c) < 0)
            return false;
        ++letters;
    }
    return letters % 4 != 1 && (padding == 0 || (letters + padding) % 4 == 0);
}

std::string DecodeQuotedPrintable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c != '=')
        {
            out += c;
            continue;
        }
        // A soft line break: "=" with only blanks after it on its line.
        std::size_t after = i + 1;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
            ++after;
        if (after < text.size() && (text[after] == '\r' || text[after] == '\n'))
        {
            if (text[after] == '\r' && after + 1 < text.size() && text[after + 1] == '\n')
                ++after;
            i = after;
            continue;
        }
        if (after == text.size())
            break;
        const int high = i + 1 < text.size() ? platform::HexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? platform::HexDigitValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
        {
            out += c; // not an escape: kept as written
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string DecodeBase64(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text)
    {
        if (c == '=')
            break;
        const int value = Base64Value(c);
        if (value < 0)
            continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4)
        {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    if (count == 3)
    {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    else if (count == 2)
        out += static_cast<char>((bits >> 4) & 0xFF);
    return out;
}
