#include "model/Emoji.h"

#include "platform/AsciiText.h"
#include "platform/Utf8.h"
#include "platform/Windows1252.h"

namespace
{

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kKeycap = 0x20E3;
// The most code points one mark takes: the longest family and flag sequences
// have ten; more is no emoji but a flood of joiners.
constexpr std::size_t kMaxSequence = 16;

bool IsRegionalIndicator(char32_t cp)
{
    return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

bool IsSkinTone(char32_t cp)
{
    return cp >= 0x1F3FB && cp <= 0x1F3FF;
}

bool IsVariationSelector(char32_t cp)
{
    return cp == 0xFE0E || cp == 0xFE0F;
}

bool IsTag(char32_t cp)
{
    return cp >= 0xE0020 && cp <= 0xE007F;
}

// What may follow an emoji's base inside the same emoji.
bool IsModifier(char32_t cp)
{
    return IsVariationSelector(cp) || IsSkinTone(cp) || cp == kKeycap || IsTag(cp);
}

// A part that can stand after a zero-width joiner: another pictograph, or
// the gender signs and the like, which are text symbols of their own.
bool CanJoin(char32_t cp)
{
    return IsEmojiStart(cp) || (cp >= 0x2600 && cp <= 0x27BF);
}

bool IsKeycapBase(char32_t cp)
{
    return (cp >= '0' && cp <= '9') || cp == '#' || cp == '*';
}

} // namespace

bool IsEmojiStart(char32_t cp)
{
    if (IsSkinTone(cp))
        return false;
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) ||
           (cp >= 0x2300 && cp <= 0x23FF) || (cp >= 0x2B00 && cp <= 0x2BFF) ||
           (cp >= 0x2190 && cp <= 0x21FF) || (cp >= 0x25A0 && cp <= 0x25FF) || cp == 0x203C || cp == 0x2049 ||
           cp == 0x2139 || cp == 0x24C2 || cp == 0x2934 || cp == 0x2935 || cp == 0x3030 || cp == 0x303D ||
           cp == 0x3297 || cp == 0x3299;
}

std::size_t TakeUtf8Emoji(std::string_view text, std::size_t at, std::string& out)
{
    const platform::Utf8Char first = platform::ReadUtf8(text, at);
    if (!first.valid)
        return 0;
    std::u32string sequence{first.codePoint};
    std::size_t end = at + first.length;
    const auto peek = [&text](std::size_t position) -> platform::Utf8Char
    { return position < text.size() ? platform::ReadUtf8(text, position) : platform::Utf8Char{}; };

    if (IsKeycapBase(first.codePoint))
    {
        // "1", an optional variation selector, then the keycap.
        platform::Utf8Char next = peek(end);
        std::size_t after = end;
        if (next.valid && IsVariationSelector(next.codePoint))
        {
            sequence += next.codePoint;
            after += next.length;
            next = peek(after);
        }
        if (!next.valid || next.codePoint != kKeycap)
            return 0;
        sequence += kKeycap;
        AppendEmojiMark(out, sequence);
        return after + next.length - at;
    }
    if (!IsEmojiStart(first.codePoint))
        return 0;
    if (IsRegionalIndicator(first.codePoint))
    {
        const platform::Utf8Char second = peek(end);
        if (second.valid && IsRegionalIndicator(second.codePoint))
        {
            sequence += second.codePoint;
            end += second.length;
        }
        AppendEmojiMark(out, sequence);
        return end - at;
    }
    while (sequence.size() < kMaxSequence)
    {
        const platform::Utf8Char next = peek(end);
        if (!next.valid)
            break;
        if (IsModifier(next.codePoint))
        {
            sequence += next.codePoint;
            end += next.length;
            continue;
        }
        if (next.codePoint != kZeroWidthJoiner)
            break;
        const platform::Utf8Char joined = peek(end + next.length);
        if (!joined.valid || !CanJoin(joined.codePoint))
            break;
        sequence += kZeroWidthJoiner;
        sequence += joined.codePoint;
        end += next.length + joined.length;
    }
    AppendEmojiMark(out, sequence);
    return end - at;
}

void AppendEmojiMark(std::string& out, std::u32string_view sequence)
{
    static constexpr std::string_view kDigits = "0123456789abcdef";
    out += kEmojiMark;
    for (std::size_t i = 0; i < sequence.size(); ++i)
    {
        if (i > 0)
            out += '-';
        char digits[8];
        std::size_t count = 0;
        char32_t value = sequence[i];
        do
        {
            digits[count++] = kDigits[value & 0xF];
            value >>= 4;
        } while (value != 0 && count < sizeof digits);
        while (count < 4)
            digits[count++] = '0';
        while (count > 0)
            out += digits[--count];
    }
    out += kEmojiMark;
}

bool IsEmojiMark(std::string_view word)
{
    return !EmojiOfMark(word).empty();
}

std::u32string EmojiOfMark(std::string_view mark)
{
    if (mark.size() < 3 || mark.front() != kEmojiMark || mark.back() != kEmojiMark)
        return {};
    std::u32string sequence;
    char32_t value = 0;
    std::size_t digits = 0;
    for (const char c : mark.substr(1, mark.size() - 2))
    {
        if (c == '-')
        {
            if (digits == 0)
                return {};
            sequence += value;
            value = 0;
            digits = 0;
            continue;
        }
        const int digit = platform::HexDigitValue(c);
        if (digit < 0 || ++digits > 6)
            return {};
        value = value * 16 + static_cast<char32_t>(digit);
    }
    if (digits == 0)
        return {};
    sequence += value;
    return sequence;
}

std::string EmojiTextToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == kEmojiMark)
        {
            const std::size_t close = text.find(kEmojiMark, i + 1);
            if (close != std::string_view::npos)
            {
                const std::u32string sequence = EmojiOfMark(text.substr(i, close - i + 1));
                if (!sequence.empty())
                {
                    for (const char32_t cp : sequence)
                        platform::AppendUtf8(out, cp);
                    i = close + 1;
                    continue;
                }
            }
            ++i; // a stray mark is no text
            continue;
        }
        platform::AppendUtf8(out, platform::Cp1252ToUnicode(static_cast<unsigned char>(text[i])));
        ++i;
    }
    return out;
}
