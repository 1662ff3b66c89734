#pragma once
// Reading a received message as its writer's mail program made it: the MIME
// lines of its header block, and the first plain-text part of its body with
// the transfer encoding undone (TransferDecoding.h), in Windows-1252, the
// program's own code page (Charsets.h). Works on bytes only, so that damaged
// mail cannot make it throw.

#include "model/Charsets.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

// A message's or a part's header block and body. The block ends at its first
// empty line, or, when a mail program left that line out, before the first
// line that is neither a field nor a field's continuation: that line starts
// the body.
std::pair<std::string_view, std::string_view> SplitHeaderAndBody(std::string_view entity);

// The MIME lines of a header block (MIME-Version, Content-Type and
// Content-Transfer-Encoding), unfolded, each as "Name: value" ended by CR LF;
// empty when the block has none, which marks mail written without MIME.
std::string MimeHeaderLines(std::string_view headerBlock);

// The text of a message whose MIME lines are `mimeHeaders`, in Windows-1252:
// its first text/plain part (nested multiparts too, attachments skipped),
// decoded from quoted-printable or base64 and converted from its charset
// (UTF-8, ISO-8859-1, ISO-8859-15, Windows-1252, US-ASCII; any other is taken
// as Windows-1252). Characters Windows-1252 has no byte for are left out.
// Without a plain part, the first text/html part's text (HtmlText.h); without
// either, or when a multipart's boundary is never found, the body as it is.
// Emoji in the parts are left out, or kept as their marks (Emoji.h).
std::string MimeMessageText(std::string_view mimeHeaders, std::string_view body,
                            EmojiMarks emoji = EmojiMarks::Drop);

// One leaf part of a message's MIME tree, as it is written.
struct MimePart
{
    std::string type;             // lower case; "text/plain" when none is given
    std::string charset;          // lower case
    std::string fileName;         // Content-Disposition's filename, else Content-Type's name
    bool attachment = false;      // Content-Disposition: attachment
    std::string transferEncoding; // lower case
    std::string contentId;        // Content-ID without its angle brackets; "" when none
    std::string_view body;        // still transfer-encoded
};

// Calls `visit` with each leaf part in order, nested multiparts too, until it
// returns false. A message without a multipart is its one part.
void ForEachMimePart(std::string_view mimeHeaders, std::string_view body,
                     const std::function<bool(const MimePart&)>& visit);
// A text part's text in Windows-1252, as MimeMessageText reads it.
std::string MimePartText(const MimePart& part, EmojiMarks emoji);
// A part's bytes with the transfer encoding undone, for pictures.
std::string MimePartBytes(const MimePart& part);
