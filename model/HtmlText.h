#pragma once
// The words an HTML part shows, for mail that has no plain-text part.

#include <string>
#include <string_view>

// The text of an HTML page in Windows-1252: tags dropped (block tags become
// line breaks), entities undone, head, style, script and quoted blocks left out.
std::string HtmlToText(std::string_view html);
