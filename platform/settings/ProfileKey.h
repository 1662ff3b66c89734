#pragma once
// The key of a setting kept per profile beside the user list: the profile's
// id in decimal, 1 to 4294967295, nothing else.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform
{

std::optional<std::uint32_t> ProfileKey(std::string_view key);

} // namespace platform
