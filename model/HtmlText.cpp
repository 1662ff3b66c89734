#include "model/HtmlText.h"

#include "model/Emoji.h"
#include "platform/AsciiText.h"
#include "platform/Windows1252.h"

#include <array>
#include <optional>

namespace
{

using platform::IsBlank;
using platform::StartsWithNoCase;

void AppendCodePoint(std::string& out, char32_t codePoint, EmojiMarks emoji)
{
    if (emoji == EmojiMarks::Keep && IsEmojiStart(codePoint))
    {
        AppendEmojiMark(out, std::u32string(1, codePoint));
        return;
    }
    if (codePoint < 0x80)
    {
        out += static_cast<char>(codePoint);
        return;
    }
    const char byte = platform::UnicodeToCp1252(codePoint);
    if (byte != '?')
        out += byte;
}

struct Entity
{
    std::string_view name;
    char32_t codePoint;
};

constexpr std::array kEntities{
    Entity{"amp", U'&'},    Entity{"lt", U'<'},     Entity{"gt", U'>'},     Entity{"quot", U'"'},
    Entity{"apos", U'\''},  Entity{"nbsp", U' '},   Entity{"aring", 0xE5},  Entity{"Aring", 0xC5},
    Entity{"oslash", 0xF8}, Entity{"Oslash", 0xD8}, Entity{"aelig", 0xE6},  Entity{"AElig", 0xC6},
    Entity{"auml", 0xE4},   Entity{"Auml", 0xC4},   Entity{"ouml", 0xF6},   Entity{"Ouml", 0xD6},
    Entity{"uuml", 0xFC},   Entity{"Uuml", 0xDC},   Entity{"eacute", 0xE9}, Entity{"Eacute", 0xC9},
};

// The code point of the entity at the start of `text` ("&amp;", "&#229;",
// "&#xE5;") and its length; none when it is not one.
std::optional<std::pair<char32_t, std::size_t>> ReadEntity(std::string_view text)
{
    // Entities are short: looking further would make a page of "&" slow.
    const std::size_t semicolon = text.substr(0, 12).find(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = text.substr(1, semicolon - 1);
    if (!name.empty() && name.front() == '#')
    {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return std::nullopt;
        char32_t value = 0;
        for (const char c : digits)
        {
            const int digit = hex ? platform::HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0)
                return std::nullopt;
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        }
        return std::pair{value, semicolon + 1};
    }
    for (const Entity& entity : kEntities)
        if (entity.name == name)
            return std::pair{entity.codePoint, semicolon + 1};
    return std::nullopt;
}

bool IsBlockTag(std::string_view tag)
{
    for (const std::string_view block : {"br", "p", "div", "tr", "li", "td", "h1", "h2", "h3", "table"})
        if (tag == block)
            return true;
    return false;
}

// Tags that have no end tag: a hidden one hides nothing after it.
bool IsVoidTag(std::string_view tag)
{
    for (const std::string_view empty : {"br", "img", "hr", "input", "meta", "link", "area", "base", "col",
                                         "embed", "source", "track", "wbr"})
        if (tag == empty)
            return true;
    return false;
}

// Whether a tag's attributes hide it ("style='display: none'", as mail
// programs hide a preview line), so that its text is not read.
bool IsHidden(std::string_view inside)
{
    std::string compact;
    for (const char c : inside)
        if (!IsBlank(c))
            compact += platform::ToLowerAscii(c);
    return compact.find("display:none") != std::string::npos;
}

} // namespace

std::string HtmlToText(std::string_view html, EmojiMarks emoji)
{
    std::string out;
    out.reserve(html.size() / 2);
    std::size_t i = 0;
    while (i < html.size())
    {
        const char c = html[i];
        if (c == '<')
        {
            if (html.compare(i, 4, "<!--") == 0)
            {
                const std::size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            const std::size_t close = html.find('>', i);
            if (close == std::string_view::npos)
                break;
            std::string_view inside = html.substr(i + 1, close - i - 1);
            const bool ending = !inside.empty() && inside.front() == '/';
            if (ending)
                inside.remove_prefix(1);
            std::size_t nameEnd = 0;
            while (nameEnd < inside.size() && !IsBlank(inside[nameEnd]) && inside[nameEnd] != '/' &&
                   inside[nameEnd] != '>')
                ++nameEnd;
            const std::string tag = platform::ToLowerAscii(inside.substr(0, nameEnd));
            i = close + 1;
            // What is not shown, and what is quoted, is left out whole.
            const bool selfClosing = !inside.empty() && inside.back() == '/';
            if (!ending && (tag == "head" || tag == "style" || tag == "script" || tag == "blockquote" ||
                            (!selfClosing && !IsVoidTag(tag) && IsHidden(inside))))
            {
                int open = 1;
                while (open > 0 && i < html.size())
                {
                    const std::size_t next = html.find('<', i);
                    if (next == std::string_view::npos)
                    {
                        i = html.size();
                        break;
                    }
                    const std::string_view rest = html.substr(next + 1);
                    if (StartsWithNoCase(rest, "/" + tag))
                        --open;
                    else if (StartsWithNoCase(rest, tag))
                        ++open;
                    const std::size_t end = html.find('>', next);
                    i = end == std::string_view::npos ? html.size() : end + 1;
                }
                out += '\n';
                continue;
            }
            if (IsBlockTag(tag))
                out += '\n';
            continue;
        }
        if (c == '&')
        {
            if (const auto entity = ReadEntity(html.substr(i)))
            {
                AppendCodePoint(out, entity->first, emoji);
                i += entity->second;
                continue;
            }
        }
        out += IsBlank(c) ? ' ' : c;
        ++i;
    }
    return out;
}
