#pragma once
// E-mail addresses as the program matches them: letter case does not count,
// and an address is only taken from a received message when mail could carry it.

#include <cstddef>
#include <string_view>

// The longest address a mail path carries: 256 octets with its angle brackets.
inline constexpr std::size_t kMaxAddressLength = 254;

// True for "local@domain" with both parts, at most kMaxAddressLength bytes,
// and no space, control character, angle bracket or list separator (",", ";").
bool IsUsableAddress(std::string_view address);

// True when the addresses are the same but for letter case (the Windows-1252
// letter rules, as stored strings are Windows-1252).
bool SameAddress(std::string_view a, std::string_view b);
