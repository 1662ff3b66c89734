#include "model/MimeText.h"

#include "platform/Windows1252.h"

#include <array>
#include <optional>
#include <vector>

namespace
{

// Multiparts nested deeper than this are not looked into.
constexpr int kMaxDepth = 16;

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (Lower(text[i]) != Lower(start[i]))
            return false;
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && StartsWithNoCase(text.substr(text.size() - end.size()), end);
}

// Calls `visit` with each line of `text`, without its CR LF or LF.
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

struct Field
{
    std::string name; // lower case
    std::string value;
};

// The fields of a header block, continuation lines joined to their field.
std::vector<Field> ParseFields(std::string_view block)
{
    std::vector<Field> fields;
    ForEachLine(block,
                [&](std::string_view line)
                {
                    if (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                    {
                        if (!fields.empty())
                        {
                            fields.back().value += ' ';
                            fields.back().value += Trim(line);
                        }
                        return true;
                    }
                    const std::size_t colon = line.find(':');
                    if (colon == std::string_view::npos)
                        return true;
                    fields.push_back(
                        {LowerAscii(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
                    return true;
                });
    return fields;
}

std::string FieldValue(const std::vector<Field>& fields, std::string_view name)
{
    for (const Field& field : fields)
        if (field.name == name)
            return field.value;
    return {};
}

// "type/subtype; name=value; name="value"" taken apart.
struct ContentType
{
    std::string type; // lower case; empty when there was none
    std::string boundary;
    std::string charset;
};

ContentType ParseContentType(std::string_view value)
{
    ContentType result;
    std::size_t pos = value.find(';');
    result.type = LowerAscii(Trim(value.substr(0, pos)));
    while (pos != std::string_view::npos && pos < value.size())
    {
        ++pos;
        const std::size_t equals = value.find('=', pos);
        if (equals == std::string_view::npos)
            break;
        const std::string name = LowerAscii(Trim(value.substr(pos, equals - pos)));
        std::size_t at = equals + 1;
        while (at < value.size() && IsBlank(value[at]))
            ++at;
        std::string parameter;
        if (at < value.size() && value[at] == '"')
        {
            ++at;
            while (at < value.size() && value[at] != '"')
            {
                if (value[at] == '\\' && at + 1 < value.size())
                    ++at;
                parameter += value[at++];
            }
            pos = value.find(';', at);
        }
        else
        {
            pos = value.find(';', at);
            parameter =
                Trim(value.substr(at, pos == std::string_view::npos ? std::string_view::npos : pos - at));
        }
        if (name == "boundary")
            result.boundary = parameter;
        else if (name == "charset")
            result.charset = LowerAscii(parameter);
    }
    return result;
}

// The parts of a multipart body between its delimiter lines. A missing
// closing delimiter ends the last part at the end of the body.
std::vector<std::string_view> SplitParts(std::string_view body, std::string_view boundary)
{
    std::vector<std::string_view> parts;
    if (boundary.empty())
        return parts;
    std::optional<std::size_t> partStart;
    std::size_t pos = 0;
    while (pos < body.size())
    {
        const std::size_t lf = body.find('\n', pos);
        const std::size_t lineEnd = lf == std::string_view::npos ? body.size() : lf;
        const std::string_view line = body.substr(pos, lineEnd - pos);
        if (line.size() >= boundary.size() + 2 && line.compare(0, 2, "--") == 0 &&
            line.compare(2, boundary.size(), boundary) == 0)
        {
            const std::string_view rest = line.substr(boundary.size() + 2);
            const bool closing = rest.compare(0, 2, "--") == 0;
            if (closing || Trim(rest).empty())
            {
                if (partStart)
                {
                    // The line break before the delimiter belongs to it.
                    std::size_t end = pos;
                    if (end > *partStart && body[end - 1] == '\n')
                        --end;
                    if (end > *partStart && body[end - 1] == '\r')
                        --end;
                    parts.push_back(body.substr(*partStart, end - *partStart));
                }
                if (closing)
                    return parts;
                partStart = lf == std::string_view::npos ? body.size() : lf + 1;
            }
        }
        if (lf == std::string_view::npos)
            break;
        pos = lf + 1;
    }
    if (partStart)
        parts.push_back(body.substr(*partStart));
    return parts;
}

// A part's header block and body, cut at its first empty line.
std::pair<std::string_view, std::string_view> SplitEntity(std::string_view part)
{
    if (part.compare(0, 2, "\r\n") == 0)
        return {{}, part.substr(2)};
    if (part.compare(0, 1, "\n") == 0)
        return {{}, part.substr(1)};
    const std::size_t crlf = part.find("\r\n\r\n");
    const std::size_t lf = part.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos)
        return {part, {}};
    if (lf < crlf)
        return {part.substr(0, lf), part.substr(lf + 2)};
    return {part.substr(0, crlf), part.substr(crlf + 4)};
}

std::string DecodeTransfer(std::string_view body, const std::vector<Field>& fields)
{
    const std::string encoding = LowerAscii(Trim(FieldValue(fields, "content-transfer-encoding")));
    if (encoding == "quoted-printable")
        return DecodeQuotedPrintable(body);
    if (encoding == "base64")
        return DecodeBase64(body);
    return std::string(body);
}

struct Found
{
    std::optional<std::string> plain;
    std::optional<std::string> html;
};

void Walk(std::string_view headers, std::string_view body, int depth, Found& found)
{
    const std::vector<Field> fields = ParseFields(headers);
    const std::string typeValue = FieldValue(fields, "content-type");
    ContentType type = ParseContentType(typeValue);
    if (type.type.empty())
        type.type = "text/plain";
    if (type.type.compare(0, 10, "multipart/") == 0)
    {
        if (depth >= kMaxDepth)
            return;
        for (const std::string_view part : SplitParts(body, type.boundary))
        {
            const auto [partHeaders, partBody] = SplitEntity(part);
            Walk(partHeaders, partBody, depth + 1, found);
            if (found.plain)
                return;
        }
        return;
    }
    if (StartsWithNoCase(Trim(FieldValue(fields, "content-disposition")), "attachment"))
        return;
    if (type.type == "text/plain")
        found.plain = ToWindows1252(DecodeTransfer(body, fields), type.charset);
    else if (type.type == "text/html" && !found.html)
        found.html = HtmlToText(ToWindows1252(DecodeTransfer(body, fields), type.charset));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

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

void AppendCodePoint(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out += static_cast<char>(codePoint);
        return;
    }
    const char byte = platform::UnicodeToCp1252(codePoint);
    if (byte != '?')
        out += byte;
}

std::string Utf8ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80)
        {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
            length = 2, codePoint = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, codePoint = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, codePoint = lead & 0x07;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (!valid)
        {
            ++i; // a stray byte drops out
            continue;
        }
        AppendCodePoint(out, codePoint);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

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
            const int digit = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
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

} // namespace

std::string MimeHeaderLines(std::string_view headerBlock)
{
    std::string lines;
    for (const Field& field : ParseFields(headerBlock))
    {
        if (field.name == "mime-version")
            lines += "MIME-Version: ";
        else if (field.name == "content-type")
            lines += "Content-Type: ";
        else if (field.name == "content-transfer-encoding")
            lines += "Content-Transfer-Encoding: ";
        else
            continue;
        for (const char c : field.value)
            lines += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        lines += "\r\n";
    }
    return lines;
}

std::string MimeMessageText(std::string_view mimeHeaders, std::string_view body)
{
    Found found;
    Walk(mimeHeaders, body, 0, found);
    if (found.plain)
        return std::move(*found.plain);
    if (found.html)
        return std::move(*found.html);
    return std::string(body);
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
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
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

std::string ToWindows1252(std::string_view text, std::string_view charset)
{
    const std::string name = LowerAscii(Trim(charset));
    if (name == "utf-8" || name == "utf8")
        return Utf8ToWindows1252(text);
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

std::string HtmlToText(std::string_view html)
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
            const std::string tag = LowerAscii(inside.substr(0, nameEnd));
            i = close + 1;
            // What is not shown, and what is quoted, is left out whole.
            if (!ending && (tag == "head" || tag == "style" || tag == "script" || tag == "blockquote"))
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
                AppendCodePoint(out, entity->first);
                i += entity->second;
                continue;
            }
        }
        out += IsBlank(c) ? ' ' : c;
        ++i;
    }
    return out;
}

std::string OwnText(std::string_view text)
{
    std::vector<std::string_view> lines;
    ForEachLine(text,
                [&](std::string_view line)
                {
                    const std::string_view trimmed = Trim(line);
                    if (!trimmed.empty() && trimmed.front() == '>')
                        return true;
                    const auto names = [](std::string_view candidate)
                    {
                        return candidate.find(" skrev ") != std::string_view::npos ||
                               candidate.find(" wrote ") != std::string_view::npos;
                    };
                    const auto opens = [](std::string_view candidate) {
                        return StartsWithNoCase(Trim(candidate), "On ") ||
                               StartsWithNoCase(Trim(candidate), "Den ");
                    };
                    // "On ..., Anna <a@b> wrote:" and "Den ... skrev Anna <a@b>:",
                    // which mail programs often break over two lines.
                    const bool endsAttribution =
                        EndsWithNoCase(trimmed, "wrote:") || EndsWithNoCase(trimmed, "skrev:");
                    const bool endsAddress = trimmed.size() > 2 && EndsWithNoCase(trimmed, ">:");
                    const bool brokenBefore =
                        !lines.empty() && ((endsAttribution && !opens(trimmed) && opens(lines.back())) ||
                                           (endsAddress && !names(trimmed) && names(lines.back())));
                    const bool original =
                        trimmed.find("-----Original Message-----") != std::string_view::npos ||
                        trimmed.find("-----Opprinnelig melding-----") != std::string_view::npos ||
                        (trimmed.size() >= 10 && trimmed.find_first_not_of('_') == std::string_view::npos);
                    if (endsAttribution || (endsAddress && names(trimmed)) || brokenBefore || original)
                    {
                        if (brokenBefore)
                            lines.pop_back();
                        return false;
                    }
                    lines.push_back(line);
                    return true;
                });
    std::string own;
    for (const std::string_view line : lines)
    {
        own += line;
        own += "\r\n";
    }
    return own;
}
