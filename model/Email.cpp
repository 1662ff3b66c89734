#include "model/Email.h"

#include "model/Archive.h"
#include "model/Emoji.h"
#include "model/LanguageList.h"
#include "model/MessageWords.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/User.h"

#include <algorithm>
#include <unordered_map>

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
        const std::string_view to = ar.ReadStringInPlace();
        const std::string_view from = ar.ReadStringInPlace();
        m_time = ar.ReadDword();
        const std::string_view body = ar.ReadStringInPlace();
        // Only a whole record takes its texts.
        m_texts = ar.GetLoadedBytes();
        m_strTo = to;
        m_strFrom = from;
        m_strBody = body;
    }
}

void CEmail::SetTexts(std::string_view to, std::string_view from, std::string_view body)
{
    std::shared_ptr<char[]> block =
        std::make_shared_for_overwrite<char[]>(to.size() + from.size() + body.size());
    char* at = block.get();
    const auto place = [&at](std::string_view text)
    {
        const std::string_view placed(at, text.size());
        at = std::copy(text.begin(), text.end(), at);
        return placed;
    };
    m_strTo = place(to);
    m_strFrom = place(from);
    m_strBody = place(body);
    m_texts = std::move(block); // only now may the old block go
}

void CEmail::DecodeSymbols(const CSession& session, const CLanguageList& languages,
                           const CSymbolLibrary& library)
{
    const CUser* reader = session.GetCurrentUser();
    DecodeSymbolsIn(reader != nullptr ? reader->GetLanguage() : std::string(), languages, library);
}

void CEmail::DecodeSymbolsIn(const std::string& readerLanguage, const CLanguageList& languages,
                             const CSymbolLibrary& library)
{
    const int language = languages.FindLanguage(readerLanguage);
    // A long line repeats few words: each distinct word of a symbol line is
    // looked up once. Id 0 stands for "no symbol", as no symbol has it. A
    // letter's free text repeats little; its words go to the language, which
    // remembers the forms it has worked out.
    std::unordered_map<std::string_view, std::uint32_t> symbolOfLineWord;
    ForEachMessageItem(m_strMimeHeaders, m_strBody,
                       [&](const MessageItem& item)
                       {
                           const CSymbol* symbol = nullptr;
                           switch (item.kind)
                           {
                           case MessageItem::Kind::SymbolLineWord:
                           {
                               auto [known, isNew] = symbolOfLineWord.try_emplace(item.text, 0);
                               if (isNew)
                               {
                                   const CSymbol* found = library.FindByName(
                                       languages.WordToSymbol(language, std::string(item.text)));
                                   known->second = found != nullptr ? found->GetId() : 0;
                               }
                               if (known->second != 0)
                                   AddSymbol(known->second);
                               return GetSymbolCount() < kMaxSymbols;
                           }
                           case MessageItem::Kind::Word:
                               if (const auto name = languages.MatchWord(language, item.text))
                                   symbol = library.FindByName(*name);
                               break;
                           case MessageItem::Kind::Emoji:
                               symbol = library.FindByEmoji(EmojiOfMark(item.text));
                               break;
                           }
                           if (symbol != nullptr)
                               AddSymbol(symbol->GetId());
                           return GetSymbolCount() < kMaxSymbols;
                       });
}
