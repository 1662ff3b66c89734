#include "model/MessageWords.h"

#include "model/MimeText.h"
#include "model/ReplyText.h"
#include "model/SymbolLine.h"
#include "platform/AsciiText.h"

#include <string>

namespace
{

bool IsWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
        return true;
    switch (byte)
    {
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
        return true;
    default:
        return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
    }
}

// White space, the no-break space of Windows-1252 too.
bool IsSpace(char c)
{
    return platform::IsAsciiSpace(c) || c == '\xA0';
}

} // namespace

void ForEachPlainWord(std::string_view text, const std::function<bool(std::string_view)>& visit)
{
    std::size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < text.size() && !IsSpace(text[end]))
            ++end;
        std::size_t first = pos;
        std::size_t last = end;
        while (first < last && !IsWordByte(text[first]))
            ++first;
        while (last > first && !IsWordByte(text[last - 1]))
            --last;
        if (last > first && !visit(text.substr(first, last - first)))
            return;
        pos = end;
    }
}

void ForEachMessageWord(std::string_view mimeHeaders, std::string_view body,
                        const std::function<bool(std::string_view)>& visit)
{
    const auto lineWords = [&visit](std::string_view text)
    { ForEachSymbolLineWord(text, [&visit](std::string_view word) { return visit(word); }); };
    if (mimeHeaders.empty() && body.find(kSymbolLinePrefix) != std::string_view::npos)
    {
        lineWords(body);
        return;
    }
    const std::string own =
        OwnText(mimeHeaders.empty() ? std::string(body) : MimeMessageText(mimeHeaders, body));
    if (own.find(kSymbolLinePrefix) != std::string::npos)
        lineWords(own);
    else
        ForEachPlainWord(own, visit);
}
