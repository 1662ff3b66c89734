#include "platform/JsonText.h"

#include "platform/Windows1252.h"

#include <cstdio>

namespace platform
{

std::string JsonString(std::string_view cp1252)
{
    std::string out = "\"";
    for (const char c : Cp1252ToUtf8(cp1252))
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
                out += escape;
            }
            else
            {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace platform
