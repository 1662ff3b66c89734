#include "model/Email.h"

#include "model/Archive.h"
#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/SymbolLine.h"
#include "model/User.h"

void CEmail::Serialize(CArchive& ar)
{
    CVimloObject::Serialize(ar);
    if (ar.IsStoring())
    {
        ar.WriteDword(m_bRead);
        ar.WriteString(m_strTo);
        ar.WriteString(m_strFrom);
        ar.WriteDword(m_time);
        ar.WriteString(m_strBody);
    }
    else
    {
        m_bRead = ar.ReadDword();
        m_strTo = ar.ReadString();
        m_strFrom = ar.ReadString();
        m_time = ar.ReadDword();
        m_strBody = ar.ReadString();
    }
}

void CEmail::DecodeSymbols(const CSession& session, const CLanguageList& languages,
                           const CSymbolLibrary& library)
{
    const std::vector<std::string> words = SymbolLineWords(m_strBody);
    if (words.empty())
        return;
    const CUser* reader = session.GetCurrentUser();
    const int language = languages.FindLanguage(reader != nullptr ? reader->GetLanguage() : std::string());
    for (const std::string& word : words)
    {
        if (const CSymbol* symbol = library.FindByName(languages.WordToSymbol(language, word)))
            AddSymbol(symbol->GetId());
    }
}
