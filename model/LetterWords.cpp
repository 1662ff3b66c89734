#include "model/LetterWords.h"

#include "model/Email.h"
#include "model/Emoji.h"
#include "model/LanguageList.h"
#include "model/MessageWords.h"
#include "model/SymbolLibrary.h"

std::vector<CLetterWord> LetterWords(const CEmail& email, const std::string& readerLanguage,
                                     const CLanguageList& languages, const CSymbolLibrary& library)
{
    const int language = languages.FindLanguage(readerLanguage);
    std::vector<CLetterWord> words;
    int symbols = 0;
    const std::string headers = email.GetMimeHeaders();
    const std::string body = email.GetBody();
    ForEachMessageItem(
        headers, body,
        [&](const MessageItem& item)
        {
            CLetterWord word{std::string(item.text), 0, item.kind == MessageItem::Kind::SymbolLineWord};
            const CSymbol* symbol = nullptr;
            // The same look-ups as CEmail::DecodeSymbolsIn, item by item.
            switch (item.kind)
            {
            case MessageItem::Kind::SymbolLineWord:
                symbol = library.FindByName(languages.WordToSymbol(language, word.text));
                if (symbol != nullptr)
                    if (const auto spoken = languages.FindWord(language, symbol->GetName()))
                        word.text = *spoken;
                break;
            case MessageItem::Kind::Word:
                if (const auto name = languages.MatchWord(language, item.text))
                    symbol = library.FindByName(*name);
                break;
            case MessageItem::Kind::Emoji:
                symbol = library.FindByEmoji(EmojiOfMark(item.text));
                break;
            }
            if (symbol != nullptr && symbols < CEmail::kMaxSymbols)
            {
                word.symbolId = symbol->GetId();
                ++symbols;
            }
            words.push_back(std::move(word));
            return words.size() < kMaxLetterWords;
        });
    return words;
}
