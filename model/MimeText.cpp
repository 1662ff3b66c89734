#include "model/MimeText.h"

#include "model/Charsets.h"
#include "model/HtmlText.h"
#include "model/TransferDecoding.h"
#include "platform/AsciiText.h"
#include "platform/Utf8.h"

#include <functional>
#include <optional>
#include <vector>

namespace
{

using platform::ForEachLine;
using platform::IsBlank;
using platform::StartsWithNoCase;
using platform::Trim;

// Multiparts nested deeper than this are not looked into.
constexpr int kMaxDepth = 16;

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
                    fields.push_back({platform::ToLowerAscii(Trim(line.substr(0, colon))),
                                      std::string(Trim(line.substr(colon + 1)))});
                    return true;
                });
    return fields;
}

// A view into `fields`, which must outlive it.
std::string_view FieldValue(const std::vector<Field>& fields, std::string_view name)
{
    for (const Field& field : fields)
        if (field.name == name)
            return field.value;
    return {};
}

// One parameter as written. RFC 2231 lets a value be split into numbered
// sections ("name*0=", "name*1=") and percent-encoded behind a charset and a
// language ("name*=utf-8''a%20b", "name*0*=..."): `section` is -1 for a plain
// "name=", and `encoded` marks a percent-encoded value.
struct Parameter
{
    std::string name; // lower case, without the section marks
    int section = -1;
    bool encoded = false;
    std::string value;
};

// "type/subtype; name=value; name="value"" taken apart.
struct ContentType
{
    std::string type; // lower case; empty when there was none
    std::string boundary;
    std::string charset;
    std::vector<Parameter> parameters; // all of them, for the names a picture part gives
};

// Sections beyond this are not joined; no real boundary needs them.
constexpr int kMaxSections = 64;

Parameter NameParameter(std::string_view written)
{
    Parameter parameter;
    parameter.name = platform::ToLowerAscii(written);
    std::string_view name = parameter.name;
    bool encoded = false;
    if (!name.empty() && name.back() == '*')
    {
        encoded = true;
        name.remove_suffix(1);
    }
    int section = -1;
    const std::size_t star = name.find('*');
    if (star != std::string_view::npos)
    {
        const std::string_view digits = name.substr(star + 1);
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return parameter; // no form RFC 2231 knows: kept under its whole name
        section = 0;
        for (const char c : digits)
            section = section * 10 + (c - '0');
        name = name.substr(0, star);
    }
    parameter.section = section;
    parameter.encoded = encoded;
    parameter.name = std::string(name);
    return parameter;
}

// "%41" escapes undone; for the first section of an encoded value, the
// "charset'language'" in front is taken off (the text keeps its bytes).
std::string UndoPercent(std::string_view value, bool first)
{
    if (first)
    {
        const std::size_t quote = value.find('\'');
        const std::size_t second = quote == std::string_view::npos ? quote : value.find('\'', quote + 1);
        if (second != std::string_view::npos)
            value.remove_prefix(second + 1);
    }
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        const int high = value[i] == '%' && i + 2 < value.size() ? platform::HexDigitValue(value[i + 1]) : -1;
        const int low = high >= 0 ? platform::HexDigitValue(value[i + 2]) : -1;
        if (low < 0)
        {
            out += value[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The value of parameter `name`: a plain "name=" when there is one, else the
// RFC 2231 sections 0, 1, ... joined in number order up to the first missing one.
std::optional<std::string> ParameterValue(const std::vector<Parameter>& parameters, std::string_view name)
{
    for (const Parameter& parameter : parameters)
        if (parameter.name == name && parameter.section < 0 && !parameter.encoded)
            return parameter.value;
    for (const Parameter& parameter : parameters)
        if (parameter.name == name && parameter.section < 0 && parameter.encoded)
            return UndoPercent(parameter.value, true);
    std::optional<std::string> joined;
    for (int section = 0; section < kMaxSections; ++section)
    {
        const Parameter* found = nullptr;
        for (const Parameter& parameter : parameters)
            if (parameter.name == name && parameter.section == section)
            {
                found = &parameter;
                break;
            }
        if (found == nullptr)
            break;
        if (!joined)
            joined.emplace();
        *joined += found->encoded ? UndoPercent(found->value, section == 0) : found->value;
    }
    return joined;
}

ContentType ParseContentType(std::string_view value)
{
    ContentType result;
    std::size_t pos = value.find(';');
    result.type = platform::ToLowerAscii(Trim(value.substr(0, pos)));
    std::vector<Parameter> parameters;
    while (pos != std::string_view::npos && pos < value.size())
    {
        ++pos;
        const std::size_t equals = value.find('=', pos);
        if (equals == std::string_view::npos)
            break;
        Parameter parameter = NameParameter(Trim(value.substr(pos, equals - pos)));
        std::size_t at = equals + 1;
        while (at < value.size() && IsBlank(value[at]))
            ++at;
        if (at < value.size() && value[at] == '"')
        {
            ++at;
            while (at < value.size() && value[at] != '"')
            {
                if (value[at] == '\\' && at + 1 < value.size())
                    ++at;
                parameter.value += value[at++];
            }
            pos = value.find(';', at);
        }
        else
        {
            pos = value.find(';', at);
            parameter.value =
                Trim(value.substr(at, pos == std::string_view::npos ? std::string_view::npos : pos - at));
        }
        parameters.push_back(std::move(parameter));
    }
    result.boundary = ParameterValue(parameters, "boundary").value_or(std::string());
    result.charset = platform::ToLowerAscii(ParameterValue(parameters, "charset").value_or(std::string()));
    result.parameters = std::move(parameters);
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

// Whether `line` can be a field of a header block: a name of printable
// ASCII without blanks, then a colon.
bool IsFieldLine(std::string_view line)
{
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (line[i] <= ' ' || line[i] > '~')
            return false;
    return true;
}

// Whether decoded bytes can be the text of a part in `charset`: no control
// characters but line ends and tabs, and well-formed UTF-8 when it says UTF-8.
bool IsText(std::string_view bytes, std::string_view charset)
{
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != '\f')
            return false;
    }
    const std::string name = platform::ToLowerAscii(Trim(charset));
    return (name != "utf-8" && name != "utf8") || platform::IsUtf8(bytes);
}

bool WalkParts(std::string_view headers, std::string_view body, int depth,
               const std::function<bool(const MimePart&)>& visit)
{
    const std::vector<Field> fields = ParseFields(headers);
    ContentType type = ParseContentType(FieldValue(fields, "content-type"));
    if (type.type.empty())
        type.type = "text/plain";
    if (type.type.compare(0, 10, "multipart/") == 0)
    {
        if (depth >= kMaxDepth)
            return true;
        for (const std::string_view part : SplitParts(body, type.boundary))
        {
            const auto [partHeaders, partBody] = SplitHeaderAndBody(part);
            if (!WalkParts(partHeaders, partBody, depth + 1, visit))
                return false;
        }
        return true;
    }
    const std::string_view dispositionValue = FieldValue(fields, "content-disposition");
    MimePart part;
    part.attachment = StartsWithNoCase(Trim(dispositionValue), "attachment");
    // Only what is no text is named by its file; text is read, never named.
    if (type.type.compare(0, 5, "text/") != 0)
    {
        const ContentType disposition = ParseContentType(dispositionValue);
        part.fileName = ParameterValue(disposition.parameters, "filename")
                            .value_or(ParameterValue(type.parameters, "name").value_or(std::string()));
    }
    part.type = std::move(type.type);
    part.charset = std::move(type.charset);
    part.transferEncoding = platform::ToLowerAscii(Trim(FieldValue(fields, "content-transfer-encoding")));
    std::string_view contentId = Trim(FieldValue(fields, "content-id"));
    if (contentId.size() >= 2 && contentId.front() == '<' && contentId.back() == '>')
        contentId = contentId.substr(1, contentId.size() - 2);
    part.contentId = std::string(contentId);
    part.body = body;
    return visit(part);
}

} // namespace

void ForEachMimePart(std::string_view mimeHeaders, std::string_view body,
                     const std::function<bool(const MimePart&)>& visit)
{
    WalkParts(mimeHeaders, body, 0, visit);
}

std::string MimePartText(const MimePart& part, EmojiMarks emoji)
{
    std::string text = part.transferEncoding == "quoted-printable" ? DecodeQuotedPrintable(part.body)
                       : part.transferEncoding == "base64" && IsBase64Text(part.body)
                           ? DecodeBase64(part.body)
                           : std::string(part.body);
    // A part labelled base64 whose body does not decode to text is a mail
    // program's mistake: its body is the text it plainly is.
    if (part.transferEncoding == "base64" && !IsText(text, part.charset))
        text = std::string(part.body);
    text = ToWindows1252(text, part.charset, emoji);
    return part.type == "text/html" ? HtmlToText(text, emoji) : text;
}

std::string MimePartBytes(const MimePart& part)
{
    if (part.transferEncoding == "base64")
        return DecodeBase64(part.body);
    if (part.transferEncoding == "quoted-printable")
        return DecodeQuotedPrintable(part.body);
    return std::string(part.body);
}

std::pair<std::string_view, std::string_view> SplitHeaderAndBody(std::string_view part)
{
    std::size_t pos = 0;
    while (pos < part.size())
    {
        const std::size_t lf = part.find('\n', pos);
        const std::size_t lineEnd = lf == std::string_view::npos ? part.size() : lf;
        std::string_view line = part.substr(pos, lineEnd - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            return {part.substr(0, pos),
                    lf == std::string_view::npos ? std::string_view() : part.substr(lf + 1)};
        const bool continuation = (line.front() == ' ' || line.front() == '\t') && pos > 0;
        if (!continuation && !IsFieldLine(line))
            return {part.substr(0, pos), part.substr(pos)};
        if (lf == std::string_view::npos)
            break;
        pos = lf + 1;
    }
    return {part, {}};
}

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

std::string MimeMessageText(std::string_view mimeHeaders, std::string_view body, EmojiMarks emoji)
{
    std::optional<std::string> html;
    std::optional<std::string> plain;
    ForEachMimePart(mimeHeaders, body,
                    [&](const MimePart& part)
                    {
                        if (part.attachment)
                            return true;
                        if (part.type == "text/plain")
                        {
                            plain = MimePartText(part, emoji);
                            return false;
                        }
                        if (part.type == "text/html" && !html)
                            html = MimePartText(part, emoji);
                        return true;
                    });
    if (plain)
        return std::move(*plain);
    if (html)
        return std::move(*html);
    return std::string(body);
}
