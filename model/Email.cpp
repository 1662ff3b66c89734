#include "model/Email.h"

#include "model/Archive.h"
#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/SymbolLine.h"
#include "model/User.h"

#include <algorithm>
#include <unordered_map>

namespace
{
constexpr std::size_t kWordsSearchedInOrder = 16;
}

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
    const CUser* reader = session.GetCurrentUser();
    const int language = languages.FindLanguage(reader != nullptr ? reader->GetLanguage() : std::string());
    // A long line repeats few words: each distinct word is looked up once.
    // The words seen so far are searched in order, as a line rarely has more
    // than a dozen different ones. Id 0 stands for "no symbol".
    std::vector<std::pair<std::string_view, std::uint32_t>> seen;
    std::unordered_map<std::string_view, std::uint32_t> seenMany;
    auto lookUp = [&](std::string_view word)
    {
        const CSymbol* symbol = library.FindByName(languages.WordToSymbol(language, std::string(word)));
        return symbol != nullptr ? symbol->GetId() : 0u;
    };
    ForEachSymbolLineWord(m_strBody,
                          [&](std::string_view word)
                          {
                              std::uint32_t id = 0;
                              const auto known =
                                  std::find_if(seen.begin(), seen.end(),
                                               [word](const auto& entry) { return entry.first == word; });
                              if (known != seen.end())
                                  id = known->second;
                              else if (seen.size() < kWordsSearchedInOrder)
                                  seen.emplace_back(word, id = lookUp(word));
                              else
                              {
                                  auto [many, isNew] = seenMany.try_emplace(word, 0);
                                  if (isNew)
                                      many->second = lookUp(word);
                                  id = many->second;
                              }
                              if (id != 0)
                                  AddSymbol(id);
                          });
}
