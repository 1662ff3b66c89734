#pragma once
// JSON for the support tools: a stored Windows-1252 text as a JSON string.

#include <string>
#include <string_view>

namespace platform
{

// The text in UTF-8, quoted, with quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view cp1252);

} // namespace platform
