#include "model/MailAddress.h"

#include "platform/Windows1252.h"

#include <algorithm>

namespace
{

bool IsForbidden(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b == 0x7F || c == '<' || c == '>' || c == ',' || c == ';';
}

} // namespace

bool IsUsableAddress(std::string_view address)
{
    if (address.size() > kMaxAddressLength || std::any_of(address.begin(), address.end(), IsForbidden))
        return false;
    const std::size_t at = address.rfind('@');
    return at != std::string_view::npos && at > 0 && at + 1 < address.size();
}

bool SameAddress(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y)
                      { return platform::ToLowerCp1252(x) == platform::ToLowerCp1252(y); });
}
