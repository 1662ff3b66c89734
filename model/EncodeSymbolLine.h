#pragma once
// Builds the "VIMLO: " line of a message from the symbols on the canvas.

#include <optional>
#include <span>
#include <string>

class CSymbol;
class CSymbolLibrary;
class CSession;
class CLanguageList;

// What one canvas place holds: a symbol, known by its category and its index
// in that category's image list.
struct CSymbolSlot
{
    int nCategory = 0;
    int nImage = 0;
};

// The symbol a place holds, or null when the library has none like it.
const CSymbol* SymbolInSlot(const CSymbolSlot& slot, const CSymbolLibrary& library);

// The line for the filled slots in slot order, each symbol as its word in the
// session recipient's language ("error" where the language has none).
std::string EncodeSymbolLine(std::span<const std::optional<CSymbolSlot>> slots, const CSymbolLibrary& library,
                             const CSession& session, const CLanguageList& languages);
