#include "model/SymbolLine.h"

std::vector<std::string> SymbolLineWords(std::string_view body)
{
    std::vector<std::string> words;
    const auto prefix = body.find(kSymbolLinePrefix);
    if (prefix == std::string_view::npos)
        return words;
    std::string_view rest = body.substr(prefix + kSymbolLinePrefix.size());
    const auto last = rest.find_last_not_of(" \t\r\n");
    rest = last == std::string_view::npos ? std::string_view() : rest.substr(0, last + 1);
    if (rest.empty())
        return words;
    // The text with one space appended: every word ends at a space.
    std::size_t position = 0;
    for (;;)
    {
        const auto space = rest.find(' ', position);
        if (space == std::string_view::npos)
        {
            words.emplace_back(rest.substr(position));
            break;
        }
        words.emplace_back(rest.substr(position, space - position));
        position = space + 1;
    }
    return words;
}
