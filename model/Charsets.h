#pragma once
// The text of a MIME part turned from its charset into Windows-1252.

#include <string>
#include <string_view>

// Whether emoji are kept in the text as their marks (Emoji.h) or left out.
enum class EmojiMarks
{
    Drop,
    Keep,
};

// UTF-8, ISO-8859-1 and ISO-8859-15 are converted; Windows-1252, US-ASCII and
// any unknown charset are taken as Windows-1252. Characters Windows-1252 has
// no byte for, and malformed UTF-8, are left out; emoji too, unless kept as
// marks, and then the text's own mark bytes are taken out.
std::string ToWindows1252(std::string_view text, std::string_view charset,
                          EmojiMarks emoji = EmojiMarks::Drop);
