#pragma once
// Reading a received message as its writer's mail program made it: the MIME
// lines of its header block, the first plain-text part of its body with the
// transfer encoding undone, and that text in Windows-1252, the program's own
// code page. Works on bytes only, so that damaged mail cannot make it throw.

#include <string>
#include <string_view>

// The MIME lines of a header block (MIME-Version, Content-Type and
// Content-Transfer-Encoding), unfolded, each as "Name: value" ended by CR LF;
// empty when the block has none, which marks mail written without MIME.
std::string MimeHeaderLines(std::string_view headerBlock);

// The text of a message whose MIME lines are `mimeHeaders`, in Windows-1252:
// its first text/plain part (nested multiparts too, attachments skipped),
// decoded from quoted-printable or base64 and converted from its charset
// (UTF-8, ISO-8859-1, ISO-8859-15, Windows-1252, US-ASCII; any other is taken
// as Windows-1252). Characters Windows-1252 has no byte for are left out.
// Without a plain part, the first text/html part's text; without either, or
// when a multipart's boundary is never found, the body as it is.
std::string MimeMessageText(std::string_view mimeHeaders, std::string_view body);

// Transfer encodings and charsets, also for tests and the fuzzer.
std::string DecodeQuotedPrintable(std::string_view text);
// Skips what is not of the base64 alphabet; stops at "=".
std::string DecodeBase64(std::string_view text);
std::string ToWindows1252(std::string_view text, std::string_view charset);
// The words of an HTML page's text, tags and quoted blocks left out.
std::string HtmlToText(std::string_view html);

// What the writer wrote himself: the lines of `text` before a reply's
// "On ... wrote:" or "... skrev:" line (or an "-----Original Message-----"
// line), without the quoted lines that start with ">".
std::string OwnText(std::string_view text);
