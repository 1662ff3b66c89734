#include "model/HeldHeaders.h"

#include "model/Charsets.h"
#include "model/TransferDecoding.h"

#include <array>
#include <cctype>

namespace
{

constexpr std::array<std::string_view, 4> kKeptFields = {"From", "Reply-To", "Subject", "Date"};

bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// One header field per entry, continuation lines joined with a space.
template <typename Fn> void ForEachField(std::string_view block, Fn&& take)
{
    std::string field;
    const auto flush = [&]
    {
        if (!field.empty())
            take(std::string_view(field));
        field.clear();
    };
    std::size_t pos = 0;
    while (pos < block.size())
    {
        std::size_t end = block.find('\n', pos);
        if (end == std::string_view::npos)
            end = block.size();
        std::string_view line = block.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            break; // the end of the header block
        if ((line.front() == ' ' || line.front() == '\t') && !field.empty())
        {
            field += ' ';
            field += Trimmed(line);
            continue;
        }
        flush();
        field = line;
    }
    flush();
}

// The decoded text of one "=?charset?Q|B?text?=" word, or false when it is not one.
bool DecodeWord(std::string_view word, std::string& out)
{
    if (word.size() < 8 || word.substr(0, 2) != "=?" || word.substr(word.size() - 2) != "?=")
        return false;
    const std::string_view inner = word.substr(2, word.size() - 4);
    const std::size_t first = inner.find('?');
    if (first == std::string_view::npos || first + 2 >= inner.size() || inner[first + 2] != '?')
        return false;
    std::string_view charset = inner.substr(0, first);
    // RFC 2231 adds a language after "*": not needed to read the text.
    if (const std::size_t star = charset.find('*'); star != std::string_view::npos)
        charset = charset.substr(0, star);
    const char encoding = static_cast<char>(std::toupper(static_cast<unsigned char>(inner[first + 1])));
    const std::string_view text = inner.substr(first + 3);
    std::string bytes;
    if (encoding == 'B')
        bytes = DecodeBase64(text);
    else if (encoding == 'Q')
    {
        std::string spaced(text);
        for (char& c : spaced)
        {
            if (c == '_')
                c = ' ';
        }
        bytes = DecodeQuotedPrintable(spaced);
    }
    else
        return false;
    out += ToWindows1252(bytes, charset);
    return true;
}

} // namespace

std::string HeldHeaderLines(std::string_view headerBlock)
{
    std::string lines;
    ForEachField(headerBlock,
                 [&lines](std::string_view field)
                 {
                     const std::size_t colon = field.find(':');
                     if (colon == std::string_view::npos)
                         return;
                     const std::string_view name = Trimmed(field.substr(0, colon));
                     for (const std::string_view kept : kKeptFields)
                     {
                         if (SameLetters(name, kept))
                         {
                             lines += kept;
                             lines += ": ";
                             lines += Trimmed(field.substr(colon + 1));
                             lines += "\r\n";
                             return;
                         }
                     }
                 });
    return lines;
}

std::string HeldHeaderValue(std::string_view lines, std::string_view name)
{
    std::string value;
    bool found = false;
    ForEachField(lines,
                 [&](std::string_view field)
                 {
                     const std::size_t colon = field.find(':');
                     if (found || colon == std::string_view::npos ||
                         !SameLetters(Trimmed(field.substr(0, colon)), name))
                         return;
                     found = true;
                     value = Trimmed(field.substr(colon + 1));
                 });
    return value;
}

std::string DecodeHeaderWords(std::string_view value)
{
    std::string out;
    std::size_t pos = 0;
    bool afterWord = false; // white space between two MIME words is dropped
    std::size_t spaceStart = std::string_view::npos;
    while (pos < value.size())
    {
        if (value.compare(pos, 2, "=?") == 0)
        {
            // A word ends at the "?=" after its charset and encoding marks.
            std::size_t q1 = value.find('?', pos + 2);
            std::size_t q2 = q1 == std::string_view::npos ? q1 : value.find('?', q1 + 1);
            std::size_t end = q2 == std::string_view::npos ? q2 : value.find("?=", q2 + 1);
            std::string decoded;
            if (end != std::string_view::npos && DecodeWord(value.substr(pos, end + 2 - pos), decoded))
            {
                if (!afterWord && spaceStart != std::string_view::npos)
                    out += value.substr(spaceStart, pos - spaceStart);
                out += decoded;
                pos = end + 2;
                afterWord = true;
                spaceStart = std::string_view::npos;
                continue;
            }
        }
        const char c = value[pos];
        if (c == ' ' || c == '\t')
        {
            if (spaceStart == std::string_view::npos)
                spaceStart = pos;
            ++pos;
            continue;
        }
        if (spaceStart != std::string_view::npos)
            out += value.substr(spaceStart, pos - spaceStart);
        spaceStart = std::string_view::npos;
        afterWord = false;
        out += c;
        ++pos;
    }
    if (spaceStart != std::string_view::npos)
        out += value.substr(spaceStart);
    return out;
}

std::string SenderDisplayName(std::string_view fromValue)
{
    std::string_view value = Trimmed(fromValue);
    std::string_view name;
    if (const std::size_t angle = value.find('<'); angle != std::string_view::npos)
        name = Trimmed(value.substr(0, angle));
    else if (const std::size_t open = value.find('('); open != std::string_view::npos)
    {
        const std::size_t close = value.rfind(')');
        if (close != std::string_view::npos && close > open)
            name = Trimmed(value.substr(open + 1, close - open - 1));
    }
    std::string unquoted;
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    {
        name = name.substr(1, name.size() - 2);
        for (std::size_t i = 0; i < name.size(); ++i)
        {
            if (name[i] == '\\' && i + 1 < name.size())
                ++i;
            unquoted += name[i];
        }
    }
    else
        unquoted = name;
    const std::string decoded = DecodeHeaderWords(unquoted);
    return std::string(Trimmed(decoded));
}
