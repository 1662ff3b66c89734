#pragma once
// The top level of a JSON object (RFC 8259), as an OAuth token endpoint
// answers: each member's name and its value as text (strings decoded to
// UTF-8, numbers and true, false, null as written). Members holding an object
// or an array are passed over. Nothing for text that is not one whole object.

#include <map>
#include <optional>
#include <string>
#include <string_view>

std::optional<std::map<std::string, std::string>> ReadJsonFields(std::string_view text);
