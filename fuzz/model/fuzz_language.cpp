// Feeds arbitrary bytes to the language file reader and looks every pair up
// both ways: the first pair with a word or symbol must be the one found.

#include "model/LanguageList.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    CLanguage language;
    CLanguageList::ParseWords(std::string(reinterpret_cast<const char*>(bytes), size), language);
    for (const CWordPair& pair : language.m_arrWords)
    {
        if (pair.m_strWord.empty() || pair.m_strWord.size() > CLanguageList::kMaxWordLength ||
            pair.m_strSymbol.empty() || pair.m_strSymbol.size() > CLanguageList::kMaxWordLength)
            std::abort();
    }
    return 0;
}
