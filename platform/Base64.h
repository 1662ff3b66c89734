#pragma once
// Base64 on one line (RFC 4648): the standard alphabet with padding, as SASL
// and mail headers want it, and the URL-safe alphabet without padding, as
// OAuth's PKCE and JSON Web Tokens want it.

#include <string>
#include <string_view>

namespace platform
{

std::string EncodeBase64(std::string_view bytes);
std::string EncodeBase64Url(std::string_view bytes);

} // namespace platform
