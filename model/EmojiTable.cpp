#include "model/EmojiTable.h"

#include "platform/AsciiText.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace
{

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kPerson = 0x1F9D1;
constexpr char32_t kMan = 0x1F468;
constexpr char32_t kWoman = 0x1F469;
constexpr char32_t kFemaleSign = 0x2640;
constexpr char32_t kMaleSign = 0x2642;

bool IsDropped(char32_t cp)
{
    return cp == 0xFE0E || cp == 0xFE0F || (cp >= 0x1F3FB && cp <= 0x1F3FF);
}

// "1f9d1-200d-1f3eb" as code points; empty when it is not that.
std::u32string ParseSequence(std::string_view text)
{
    std::u32string sequence;
    char32_t value = 0;
    std::size_t digits = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
    {
        if (i == text.size() || text[i] == '-')
        {
            if (digits == 0)
                return {};
            sequence += value;
            value = 0;
            digits = 0;
            continue;
        }
        const int digit = platform::HexDigitValue(text[i]);
        if (digit < 0 || ++digits > 6)
            return {};
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return sequence;
}

std::u32string WithoutDropped(std::u32string_view emoji)
{
    std::u32string kept;
    for (const char32_t cp : emoji)
        if (!IsDropped(cp))
            kept += cp;
    return kept;
}

// The sequence without "ZWJ female sign" and "ZWJ male sign".
std::u32string WithoutGenderSign(const std::u32string& emoji)
{
    std::u32string kept;
    for (std::size_t i = 0; i < emoji.size(); ++i)
    {
        if (emoji[i] == kZeroWidthJoiner && i + 1 < emoji.size() &&
            (emoji[i + 1] == kFemaleSign || emoji[i + 1] == kMaleSign))
        {
            ++i;
            continue;
        }
        kept += emoji[i];
    }
    return kept;
}

} // namespace

void CEmojiTable::Parse(std::string_view text)
{
    platform::ForEachLine(text,
                          [this](std::string_view line)
                          {
                              line = platform::Trim(line);
                              if (line.empty() || line.front() == '#')
                                  return true;
                              std::vector<std::string_view> fields;
                              std::size_t pos = 0;
                              while (pos < line.size())
                              {
                                  while (pos < line.size() && platform::IsBlank(line[pos]))
                                      ++pos;
                                  const std::size_t start = pos;
                                  while (pos < line.size() && !platform::IsBlank(line[pos]))
                                      ++pos;
                                  if (pos > start)
                                      fields.push_back(line.substr(start, pos - start));
                              }
                              for (std::size_t i = 1; i < fields.size(); ++i)
                              {
                                  const std::u32string emoji = WithoutDropped(ParseSequence(fields[i]));
                                  if (!emoji.empty())
                                      m_symbolOf.emplace(emoji, std::string(fields[0]));
                              }
                              return true;
                          });
}

bool CEmojiTable::Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    Parse(text.str());
    return true;
}

std::string CEmojiTable::SymbolOf(std::u32string_view emoji) const
{
    const auto find = [this](const std::u32string& form) -> const std::string*
    {
        const auto found = m_symbolOf.find(form);
        return found != m_symbolOf.end() ? &found->second : nullptr;
    };
    const std::u32string whole = WithoutDropped(emoji);
    if (whole.empty())
        return {};
    if (const std::string* symbol = find(whole))
        return *symbol;
    const std::u32string neutral = WithoutGenderSign(whole);
    if (const std::string* symbol = find(neutral))
        return *symbol;
    if (neutral.size() > 1 && (neutral.front() == kMan || neutral.front() == kWoman))
    {
        std::u32string person = neutral;
        person.front() = kPerson;
        if (const std::string* symbol = find(person))
            return *symbol;
    }
    if (const std::string* symbol = find(std::u32string(1, whole.front())))
        return *symbol;
    return {};
}
