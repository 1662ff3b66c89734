#include "model/Charsets.h"

#include "model/Emoji.h"
#include "platform/AsciiText.h"
#include "platform/Utf8.h"
#include "platform/Windows1252.h"

namespace
{

// ISO-8859-15 differs from ISO-8859-1 in eight places, all of which
// Windows-1252 has elsewhere.
char Latin9ToWindows1252(unsigned char byte)
{
    switch (byte)
    {
    case 0xA4:
        return '\x80'; // euro sign
    case 0xA6:
        return '\x8A';
    case 0xA8:
        return '\x9A';
    case 0xB4:
        return '\x8E';
    case 0xB8:
        return '\x9E';
    case 0xBC:
        return '\x8C';
    case 0xBD:
        return '\x9C';
    case 0xBE:
        return '\x9F';
    default:
        return static_cast<char>(byte);
    }
}

// UTF-8 in Windows-1252 with every emoji as its mark; what else the code
// page lacks, and malformed bytes, drop out.
std::string Utf8ToWindows1252WithEmoji(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // Most of a letter is ASCII: a byte that starts no emoji goes straight
        // in. A digit, '#' or '*' starts one only as a keycap, whose next byte
        // is that of a variation selector (EF) or of the keycap sign (E2).
        const bool keycapBase = (c >= '0' && c <= '9') || c == '#' || c == '*';
        if (byte < 0x80 && c != kEmojiMark &&
            (!keycapBase || i + 1 == text.size() || (text[i + 1] != '\xEF' && text[i + 1] != '\xE2')))
        {
            // The run of plain ASCII up to the next byte that may start something else.
            std::size_t end = i + 1;
            while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80 &&
                   text[end] != kEmojiMark && !(text[end] >= '0' && text[end] <= '9') && text[end] != '#' &&
                   text[end] != '*')
                ++end;
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        if (const std::size_t taken = TakeUtf8Emoji(text, i, out))
        {
            i += taken;
            continue;
        }
        const platform::Utf8Char read = platform::ReadUtf8(text, i);
        i += read.length;
        if (!read.valid || read.codePoint == static_cast<unsigned char>(kEmojiMark))
            continue;
        const char converted = platform::UnicodeToCp1252(read.codePoint);
        if (converted != '?' || read.codePoint == U'?')
            out += converted;
    }
    return out;
}

std::string WithoutMarkBytes(std::string text)
{
    std::erase(text, kEmojiMark);
    return text;
}

} // namespace

std::string ToWindows1252(std::string_view text, std::string_view charset, EmojiMarks emoji)
{
    const std::string name = platform::ToLowerAscii(platform::Trim(charset));
    if (emoji == EmojiMarks::Keep)
        return name == "utf-8" || name == "utf8" ? Utf8ToWindows1252WithEmoji(text)
                                                 : WithoutMarkBytes(ToWindows1252(text, charset));
    if (name == "utf-8" || name == "utf8")
        return platform::Utf8ToCp1252(text, platform::Unmappable::Drop);
    const bool latin1 =
        name == "iso-8859-1" || name == "iso8859-1" || name == "latin1" || name == "iso_8859-1";
    const bool latin9 =
        name == "iso-8859-15" || name == "iso8859-15" || name == "latin-9" || name == "latin9";
    if (!latin1 && !latin9)
        return std::string(text); // Windows-1252, US-ASCII and anything unknown
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0)
            continue; // control characters in the ISO sets
        out += latin9 ? Latin9ToWindows1252(byte) : c;
    }
    return out;
}
