#pragma once
// The words an HTML part shows, for mail that has no plain-text part.

#include "model/Charsets.h"

#include <string>
#include <string_view>

// The text of an HTML page in Windows-1252: tags dropped (block tags become
// line breaks), entities undone, head, style, script and quoted blocks left out.
// An entity that is an emoji ("&#x1F436;") becomes its mark when marks are kept.
std::string HtmlToText(std::string_view html, EmojiMarks emoji = EmojiMarks::Drop);
