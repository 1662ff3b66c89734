#include "platform/settings/ProfileKey.h"

namespace platform
{

std::optional<std::uint32_t> ProfileKey(std::string_view key)
{
    if (key.empty() || key.size() > 10)
        return std::nullopt;
    std::uint64_t id = 0;
    for (const char c : key)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        id = id * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (id == 0 || id > UINT32_MAX)
        return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

} // namespace platform
