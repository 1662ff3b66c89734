#include "mail/JsonFields.h"

#include <cstdint>

namespace
{

// Nesting deeper than this is refused rather than followed.
constexpr int kDeepest = 32;

class Reader
{
  public:
    explicit Reader(std::string_view text) : m_text(text) {}

    std::optional<std::map<std::string, std::string>> Object()
    {
        std::map<std::string, std::string> fields;
        Blanks();
        if (!Take('{'))
            return std::nullopt;
        Blanks();
        if (!Take('}'))
        {
            do
            {
                Blanks();
                std::string name;
                if (!String(name))
                    return std::nullopt;
                Blanks();
                if (!Take(':'))
                    return std::nullopt;
                Blanks();
                std::optional<std::string> value;
                if (!Value(value, 0))
                    return std::nullopt;
                if (value)
                    fields[name] = *value;
                Blanks();
            } while (Take(','));
            if (!Take('}'))
                return std::nullopt;
        }
        Blanks();
        if (m_pos != m_text.size())
            return std::nullopt;
        return fields;
    }

  private:
    bool Take(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c)
        {
            ++m_pos;
            return true;
        }
        return false;
    }

    void Blanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\r' || m_text[m_pos] == '\n'))
            ++m_pos;
    }

    static void AppendUtf8(std::string& out, std::uint32_t code)
    {
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
        else
        {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    bool Hex4(std::uint32_t& code)
    {
        if (m_pos + 4 > m_text.size())
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = m_text[m_pos++];
            std::uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
            code = code * 16 + digit;
        }
        return true;
    }

    bool String(std::string& out)
    {
        if (!Take('"'))
            return false;
        while (m_pos < m_text.size())
        {
            const char c = m_text[m_pos++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\')
            {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            const char escaped = m_text[m_pos++];
            switch (escaped)
            {
            case '"':
            case '\\':
            case '/':
                out += escaped;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
            {
                std::uint32_t code;
                if (!Hex4(code))
                    return false;
                // A surrogate pair is one character; a lone half is refused.
                if (code >= 0xd800 && code < 0xdc00)
                {
                    std::uint32_t low;
                    if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xdc00 || low >= 0xe000)
                        return false;
                    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                }
                else if (code >= 0xdc00 && code < 0xe000)
                    return false;
                AppendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // A value; `out` stays empty for an object or an array.
    bool Value(std::optional<std::string>& out, int depth)
    {
        if (depth > kDeepest || m_pos >= m_text.size())
            return false;
        const char c = m_text[m_pos];
        if (c == '"')
        {
            std::string text;
            if (!String(text))
                return false;
            out = text;
            return true;
        }
        if (c == '{' || c == '[')
            return Nested(depth);
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != '}' &&
               m_text[m_pos] != ']' && m_text[m_pos] != ' ' && m_text[m_pos] != '\t' &&
               m_text[m_pos] != '\r' && m_text[m_pos] != '\n')
            ++m_pos;
        const std::string_view word = m_text.substr(start, m_pos - start);
        if (word.empty())
            return false;
        if (word != "true" && word != "false" && word != "null" &&
            word.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
            return false;
        out = std::string(word);
        return true;
    }

    bool Nested(int depth)
    {
        const char close = m_text[m_pos] == '{' ? '}' : ']';
        const bool object = close == '}';
        ++m_pos;
        Blanks();
        if (Take(close))
            return true;
        do
        {
            Blanks();
            if (object)
            {
                std::string name;
                if (!String(name))
                    return false;
                Blanks();
                if (!Take(':'))
                    return false;
                Blanks();
            }
            std::optional<std::string> ignored;
            if (!Value(ignored, depth + 1))
                return false;
            Blanks();
        } while (Take(','));
        return Take(close);
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

std::optional<std::map<std::string, std::string>> ReadJsonFields(std::string_view text)
{
    return Reader(text).Object();
}
