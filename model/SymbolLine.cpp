/*
 * Cuts the symbol words out of a message body: SymbolLineText finds their text, and the header's
 * ForEachSymbolLineWord splits it.
 */
#include "model/SymbolLine.h"

std::string_view SymbolLineText(std::string_view body)
{
    const auto prefix = body.find(kSymbolLinePrefix);
    if (prefix == std::string_view::npos)
        return {};
    const std::string_view rest = body.substr(prefix + kSymbolLinePrefix.size());
    const auto last = rest.find_last_not_of(" \t\r\n");
    // last is an index, so + 1 makes it a length: "VIMLO: cat dog \r\n" gives "cat dog".
    return last == std::string_view::npos ? std::string_view() : rest.substr(0, last + 1);
}

std::vector<std::string> SymbolLineWords(std::string_view body)
{
    std::vector<std::string> words;
    ForEachSymbolLineWord(body,
                          [&words](std::string_view word)
                          {
                              words.emplace_back(word);
                              return true;
                          });
    return words;
}
