#pragma once
// The core words: the few small words that make most of what young children
// who talk with pictures say ("want", "go", "more", "not", "help"), kept one
// press away on the compose screen whatever category is shown. They are
// listed by symbol name in the symbols folder's "core.txt" (written by tools/assets/make_symbols.py), one a
// line in the order they are shown; a line that begins with '#' is a comment.

#include "model/EncodeSymbolLine.h"

#include <string>
#include <string_view>
#include <vector>

class CSymbolLibrary;

inline constexpr std::string_view kCoreWordsFileName = "core.txt";

// The names the list of `symbolsFolder` gives; none when it has no list.
std::vector<std::string> ReadCoreWordNames(const std::string& symbolsFolder);

// The symbols of those names that the library shows in a category, in the
// list's order and each once; names it has no such symbol for are passed over.
std::vector<CSymbolSlot> CoreWordSymbols(const std::vector<std::string>& names,
                                         const CSymbolLibrary& library);
