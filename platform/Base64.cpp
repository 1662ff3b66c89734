#include "platform/Base64.h"

#include <algorithm>
#include <cstddef>

namespace platform
{
namespace
{

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Encode(std::string_view bytes, const char* digits, bool pad)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = unsigned{static_cast<unsigned char>(bytes[i])} << 16;
        if (n > 1)
            value |= unsigned{static_cast<unsigned char>(bytes[i + 1])} << 8;
        if (n > 2)
            value |= unsigned{static_cast<unsigned char>(bytes[i + 2])};
        out += digits[(value >> 18) & 63];
        out += digits[(value >> 12) & 63];
        if (n > 1)
            out += digits[(value >> 6) & 63];
        else if (pad)
            out += '=';
        if (n > 2)
            out += digits[value & 63];
        else if (pad)
            out += '=';
    }
    return out;
}

} // namespace

std::string EncodeBase64(std::string_view bytes)
{
    return Encode(bytes, kStandard, true);
}

std::string EncodeBase64Url(std::string_view bytes)
{
    return Encode(bytes, kUrlSafe, false);
}

} // namespace platform
