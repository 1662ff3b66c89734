#include "screens/compose/CoreWords.h"

#include "model/Symbol.h"
#include "model/SymbolLibrary.h"

#include <algorithm>
#include <fstream>

std::vector<std::string> ReadCoreWordNames(const std::string& symbolsFolder)
{
    std::vector<std::string> names;
    std::ifstream file(symbolsFolder + "/" + std::string(kCoreWordsFileName), std::ios::binary);
    std::string line;
    while (std::getline(file, line))
    {
        // Written on any system: a line may end in CR LF, and spaces around a name are no part of it.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const auto last = line.find_last_not_of(" \t\r");
        names.push_back(line.substr(first, last - first + 1));
    }
    return names;
}

std::vector<CSymbolSlot> CoreWordSymbols(const std::vector<std::string>& names, const CSymbolLibrary& library)
{
    std::vector<CSymbolSlot> symbols;
    for (const std::string& name : names)
    {
        const CSymbol* symbol = library.FindByName(name);
        if (symbol == nullptr || symbol->GetCategory() < 0 || symbol->GetImage() < 0)
            continue;
        const CSymbolSlot slot{symbol->GetCategory(), symbol->GetImage()};
        if (std::none_of(symbols.begin(), symbols.end(),
                         [slot](const CSymbolSlot& shown)
                         { return shown.nCategory == slot.nCategory && shown.nImage == slot.nImage; }))
            symbols.push_back(slot);
    }
    return symbols;
}
