#include "mail/ImapResponse.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <cctype>

namespace imap
{

namespace
{

// Lists deeper than this are refused: no server nests so far, and a hostile
// one must not exhaust the stack.
constexpr int kMaxDepth = 32;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads values from a framed response, from just after the name to the end.
class Parser
{
  public:
    explicit Parser(std::string_view bytes) : m_bytes(bytes) {}

    bool AtLineEnd() const { return m_bytes.substr(m_pos, 2) == "\r\n"; }
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    const std::string& Error() const { return m_error; }

    // A word up to the next space or line end.
    std::string_view Word()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_bytes.size() && m_bytes[m_pos] != ' ' && m_bytes[m_pos] != '\r')
            ++m_pos;
        return m_bytes.substr(start, m_pos - start);
    }

    bool Space()
    {
        if (m_pos < m_bytes.size() && m_bytes[m_pos] == ' ')
        {
            ++m_pos;
            return true;
        }
        return false;
    }

    // The rest of the line, without its CRLF.
    std::string_view RestOfLine()
    {
        const std::size_t end = m_bytes.find("\r\n", m_pos);
        const std::size_t stop = end == std::string_view::npos ? m_bytes.size() : end;
        const std::string_view rest = m_bytes.substr(m_pos, stop - m_pos);
        m_pos = stop;
        return rest;
    }

    bool LineEnd()
    {
        if (!AtLineEnd())
            return Fail("the line does not end where it should");
        m_pos += 2;
        return true;
    }

    // Values separated by single spaces up to `close` (or the line's end for 0).
    bool Values(std::vector<Value>& out, char close, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("lists nested too deep");
        bool first = true;
        while (true)
        {
            if (close == 0 ? AtLineEnd() : (m_pos < m_bytes.size() && m_bytes[m_pos] == close))
                return true;
            if (AtEnd())
                return Fail("the response ends inside its data");
            if (!first && !Space())
                return Fail("values not separated by a space");
            // Some servers end a line with a space; nothing follows it.
            if (!first && close == 0 && AtLineEnd())
                return true;
            first = false;
            Value value;
            if (!OneValue(value, depth))
                return false;
            out.push_back(std::move(value));
        }
    }

  private:
    bool Fail(std::string why)
    {
        if (m_error.empty())
            m_error = std::move(why);
        return false;
    }

    bool OneValue(Value& value, int depth)
    {
        if (AtEnd())
            return Fail("a value is missing");
        const char c = m_bytes[m_pos];
        if (c == '(')
        {
            ++m_pos;
            value.type = Value::Type::List;
            if (!Values(value.items, ')', depth + 1))
                return false;
            ++m_pos; // the ')'
            return true;
        }
        if (c == '"')
            return Quoted(value);
        if (c == '{')
            return Literal(value);
        return AtomOrNumber(value);
    }

    bool Quoted(Value& value)
    {
        value.type = Value::Type::String;
        ++m_pos;
        while (m_pos < m_bytes.size())
        {
            const char c = m_bytes[m_pos++];
            if (c == '"')
                return true;
            if (c == '\r' || c == '\n')
                return Fail("a quoted string runs past its line");
            if (c == '\\')
            {
                if (m_pos >= m_bytes.size())
                    break;
                value.text += m_bytes[m_pos++];
                continue;
            }
            value.text += c;
        }
        return Fail("a quoted string is not closed");
    }

    bool Literal(Value& value)
    {
        value.type = Value::Type::String;
        const std::size_t close = m_bytes.find('}', m_pos);
        if (close == std::string_view::npos)
            return Fail("a literal's size is not closed");
        const std::optional<std::size_t> size = LiteralAtEnd(m_bytes.substr(m_pos, close + 1 - m_pos));
        if (!size || m_bytes.substr(close + 1, 2) != "\r\n")
            return Fail("a literal's size is not followed by the end of its line");
        const std::size_t start = close + 3;
        if (*size > m_bytes.size() - std::min(start, m_bytes.size()))
            return Fail("a literal is cut short");
        value.text.assign(m_bytes.substr(start, *size));
        m_pos = start + *size;
        return true;
    }

    // An atom ends at a space, a bracket of a list, or the line's end; a
    // section in square brackets ("BODY[HEADER.FIELDS (FROM)]") is part of
    // it, spaces and all, and so is a partial range after it ("<0>").
    bool AtomOrNumber(Value& value)
    {
        const std::size_t start = m_pos;
        int brackets = 0;
        while (m_pos < m_bytes.size())
        {
            const char c = m_bytes[m_pos];
            if (c == '\r' || c == '\n')
                break;
            if (brackets == 0 && (c == ' ' || c == '(' || c == ')' || c == '"' || c == '{'))
                break;
            if (c == '[')
                ++brackets;
            else if (c == ']' && brackets > 0)
                --brackets;
            ++m_pos;
        }
        if (brackets != 0)
            return Fail("a section's bracket is not closed");
        const std::string_view atom = m_bytes.substr(start, m_pos - start);
        if (atom.empty())
            return Fail("an empty value");
        value.text.assign(atom);
        if (std::all_of(atom.begin(), atom.end(), IsDigit))
            value.type = Value::Type::Number;
        else if (platform::ToUpperAscii(atom) == "NIL")
            value.type = Value::Type::Nil;
        else
            value.type = Value::Type::Atom;
        return true;
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    std::string m_error;
};

bool IsStatusName(const std::string& name)
{
    return name == "OK" || name == "NO" || name == "BAD" || name == "PREAUTH" || name == "BYE";
}

// "[CODE ...] text" after a status name.
bool StatusText(std::string_view rest, Response& response, std::string& error)
{
    if (!rest.empty() && rest.front() == '[')
    {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
        {
            error = "a response code is not closed";
            return false;
        }
        response.code.assign(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    }
    response.text.assign(rest);
    return true;
}

} // namespace

std::optional<std::size_t> LiteralAtEnd(std::string_view line)
{
    if (line.empty() || line.back() != '}')
        return std::nullopt;
    const std::size_t open = line.rfind('{');
    if (open == std::string_view::npos)
        return std::nullopt;
    std::string_view digits = line.substr(open + 1, line.size() - open - 2);
    if (!digits.empty() && digits.back() == '+')
        digits.remove_suffix(1);
    if (digits.empty() || digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), IsDigit))
        return std::nullopt;
    std::size_t size = 0;
    for (char c : digits)
        size = size * 10 + static_cast<std::size_t>(c - '0');
    return size;
}

bool Response::IsStatus() const
{
    return kind == Kind::Tagged || IsStatusName(name);
}

Frame FrameResponse(std::string_view buffer, std::size_t maxLiteral, std::size_t maxLine)
{
    std::size_t pos = 0;
    while (true)
    {
        const std::size_t end = buffer.find("\r\n", pos);
        if (end == std::string_view::npos)
            return {buffer.size() - pos > maxLine ? Framing::TooLarge : Framing::NeedMore, 0};
        if (end - pos > maxLine)
            return {Framing::TooLarge, 0};
        const std::optional<std::size_t> literal = LiteralAtEnd(buffer.substr(pos, end - pos));
        if (!literal)
            return {Framing::Complete, end + 2};
        if (*literal > maxLiteral)
            return {Framing::TooLarge, 0};
        pos = end + 2;
        if (buffer.size() - pos < *literal)
            return {Framing::NeedMore, 0};
        pos += *literal;
    }
}

std::optional<Response> ParseResponse(std::string_view bytes, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<Response>
    {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n")
        return fail("the response does not end with CRLF");

    Response response;
    Parser parser(bytes);
    const std::string_view first = parser.Word();
    if (first == "+")
    {
        response.kind = Response::Kind::Continuation;
        parser.Space();
        response.text.assign(parser.RestOfLine());
        if (!parser.LineEnd())
            return fail(parser.Error());
        return parser.AtEnd() ? std::optional<Response>(response) : fail("bytes after the response");
    }
    if (first.empty())
        return fail("the response has no tag");
    response.kind = first == "*" ? Response::Kind::Untagged : Response::Kind::Tagged;
    if (response.kind == Response::Kind::Tagged)
        response.tag.assign(first);
    if (!parser.Space())
        return fail("nothing after the tag");

    std::string_view name = parser.Word();
    if (response.kind == Response::Kind::Untagged && !name.empty() &&
        std::all_of(name.begin(), name.end(), IsDigit))
    {
        if (name.size() > 10)
            return fail("a message number is too large");
        const unsigned long long number = std::stoull(std::string(name));
        if (number > UINT32_MAX)
            return fail("a message number is too large");
        response.number = static_cast<std::uint32_t>(number);
        if (!parser.Space())
            return fail("nothing after the message number");
        name = parser.Word();
    }
    if (name.empty())
        return fail("the response has no name");
    response.name = platform::ToUpperAscii(name);

    std::string why;
    if (response.IsStatus())
    {
        if (response.kind == Response::Kind::Tagged && !IsStatusName(response.name))
            return fail("a tagged response that is not OK, NO or BAD");
        parser.Space();
        if (!StatusText(parser.RestOfLine(), response, why))
            return fail(why);
    }
    else if (parser.Space())
    {
        if (!parser.Values(response.values, 0, 0))
            return fail(parser.Error());
    }
    if (!parser.LineEnd())
        return fail(parser.Error());
    if (!parser.AtEnd())
        return fail("bytes after the response");
    return response;
}

std::string Describe(const Value& value)
{
    switch (value.type)
    {
    case Value::Type::Atom:
    case Value::Type::Number:
        return value.text;
    case Value::Type::Nil:
        return "NIL";
    case Value::Type::String:
    {
        std::string quoted = "\"";
        for (char c : value.text)
        {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return quoted + '"';
    }
    case Value::Type::List:
        return "(" + Describe(value.items) + ")";
    }
    return {};
}

std::string Describe(const std::vector<Value>& values)
{
    std::string text;
    for (const Value& value : values)
    {
        if (!text.empty())
            text += ' ';
        text += Describe(value);
    }
    return text;
}

} // namespace imap
