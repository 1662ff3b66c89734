#include "compose/EncodeSymbolLine.h"

#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/SymbolLine.h"
#include "model/User.h"

std::string EncodeSymbolLine(std::span<const std::optional<CSymbolSlot>> slots, const CSymbolLibrary& library,
                             const CSession& session, const CLanguageList& languages)
{
    std::string line(kSymbolLinePrefix);
    const CUser* recipient = session.GetRecipient();
    const int language =
        languages.FindLanguage(recipient != nullptr ? recipient->GetLanguage() : std::string());
    for (const auto& slot : slots)
    {
        if (!slot)
            continue;
        for (int i = 0; i < library.GetCount(); ++i)
        {
            const CSymbol* symbol = library.GetAt(i);
            if (symbol->GetCategory() == slot->nCategory && symbol->GetImage() == slot->nImage)
            {
                line += languages.SymbolToWord(language, symbol->GetName());
                line += ' ';
                break;
            }
        }
    }
    return line;
}
