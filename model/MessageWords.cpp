#include "model/MessageWords.h"

#include "model/Emoji.h"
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
    // The words of one run without white space, punctuation taken off.
    const auto word = [&visit](std::string_view run)
    {
        std::size_t first = 0;
        std::size_t last = run.size();
        while (first < last && !IsWordByte(run[first]))
            ++first;
        while (last > first && !IsWordByte(run[last - 1]))
            --last;
        return last == first || visit(run.substr(first, last - first));
    };
    std::size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < text.size() && !IsSpace(text[end]))
            ++end;
        // Emoji stand among the words in their places: "kake!❤️🐶" is a word and two emoji.
        std::size_t from = pos;
        for (;;)
        {
            const std::size_t open = text.substr(0, end).find(kEmojiMark, from);
            const std::size_t close =
                open == std::string_view::npos ? open : text.substr(0, end).find(kEmojiMark, open + 1);
            if (close == std::string_view::npos)
                break;
            if (!word(text.substr(from, open - from)))
                return;
            const std::string_view mark = text.substr(open, close + 1 - open);
            if (IsEmojiMark(mark) && !visit(mark))
                return;
            from = close + 1;
        }
        if (!word(text.substr(from, end - from)))
            return;
        pos = end;
    }
}

std::string MessageOwnText(std::string_view mimeHeaders, std::string_view body)
{
    if (mimeHeaders.empty() && body.find(kSymbolLinePrefix) != std::string_view::npos)
        return std::string(SymbolLineText(body));
    std::string own = OwnText(mimeHeaders.empty() ? std::string(body)
                                                  : MimeMessageText(mimeHeaders, body, EmojiMarks::Keep));
    if (own.find(kSymbolLinePrefix) != std::string::npos)
        return std::string(SymbolLineText(own));
    return own;
}

void ForEachMessageItem(std::string_view mimeHeaders, std::string_view body,
                        const std::function<bool(const MessageItem&)>& visit)
{
    const auto lineWords = [&visit](std::string_view text)
    {
        ForEachSymbolLineWord(text,
                              [&visit](std::string_view word) {
                                  return visit(MessageItem{word, MessageItem::Kind::SymbolLineWord});
                              });
    };
    if (mimeHeaders.empty() && body.find(kSymbolLinePrefix) != std::string_view::npos)
    {
        lineWords(body);
        return;
    }
    const std::string own = OwnText(
        mimeHeaders.empty() ? std::string(body) : MimeMessageText(mimeHeaders, body, EmojiMarks::Keep));
    if (own.find(kSymbolLinePrefix) != std::string::npos)
    {
        lineWords(own);
        return;
    }
    ForEachPlainWord(
        own,
        [&visit](std::string_view word)
        {
            const bool emoji = !word.empty() && word.front() == kEmojiMark;
            return visit(MessageItem{word, emoji ? MessageItem::Kind::Emoji : MessageItem::Kind::Word});
        });
}

void ForEachMessageWord(std::string_view mimeHeaders, std::string_view body,
                        const std::function<bool(std::string_view)>& visit)
{
    ForEachMessageItem(mimeHeaders, body, [&visit](const MessageItem& item) { return visit(item.text); });
}
