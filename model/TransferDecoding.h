#pragma once
// The transfer encodings of MIME parts undone: quoted-printable and base64.

#include <string>
#include <string_view>

std::string DecodeQuotedPrintable(std::string_view text);
// Skips what is not of the base64 alphabet; stops at "=".
std::string DecodeBase64(std::string_view text);
// Whether `text` is written as base64 is: lines of the base64 alphabet,
// blanks only at the ends of lines, "=" only as the padding at the end.
bool IsBase64Text(std::string_view text);
