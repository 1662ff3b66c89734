#pragma once
// The text form of a symbol message: "VIMLO: " and one word plus one space per symbol.

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kSymbolLinePrefix = "VIMLO: ";

// The words after the first "VIMLO: " of a body, in order. Trailing white space
// is dropped; only spaces separate words, so two spaces in a row give an empty
// word. A body without the prefix gives none.
std::vector<std::string> SymbolLineWords(std::string_view body);
// The text of those words: from after the prefix to the last character that is
// not white space; empty when the body has no prefix.
std::string_view SymbolLineText(std::string_view body);

// The same words, handed one at a time as views into `body`, without copies,
// until `visit` returns false.
template <typename Visit> void ForEachSymbolLineWord(std::string_view body, Visit&& visit)
{
    const std::string_view text = SymbolLineText(body);
    if (text.empty())
        return;
    // Every word ends at a space or at the end of the text.
    std::size_t position = 0;
    for (;;)
    {
        const auto space = text.find(' ', position);
        if (space == std::string_view::npos)
        {
            visit(text.substr(position));
            return;
        }
        if (!visit(text.substr(position, space - position)))
            return;
        position = space + 1;
    }
}
