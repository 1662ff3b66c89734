#include "model/EncodeSymbolLine.h"

#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/SymbolLine.h"
#include "model/User.h"

const CSymbol* SymbolInSlot(const CSymbolSlot& slot, const CSymbolLibrary& library)
{
    for (int i = 0; i < library.GetCount(); ++i)
    {
        const CSymbol* symbol = library.GetAt(i);
        if (symbol->GetCategory() == slot.nCategory && symbol->GetImage() == slot.nImage)
            return symbol;
    }
    return nullptr;
}

std::string EncodeSymbolLine(std::span<const std::optional<CSymbolSlot>> slots, const CSymbolLibrary& library,
                             const CSession& session, const CLanguageList& languages)
{
    std::string line(kSymbolLinePrefix);
    const CUser* recipient = session.GetRecipient();
    const int language =
        languages.FindLanguage(recipient != nullptr ? recipient->GetLanguage() : std::string());
    for (const auto& slot : slots)
    {
        const CSymbol* symbol = slot ? SymbolInSlot(*slot, library) : nullptr;
        if (symbol == nullptr)
            continue;
        line += languages.SymbolToWord(language, symbol->GetName());
        line += ' ';
    }
    return line;
}
