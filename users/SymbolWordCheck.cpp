#include "users/SymbolWordCheck.h"

#include "model/LanguageList.h"
#include "model/OwnSymbols.h"
#include "platform/gui/Text.h"

namespace users
{

namespace
{

// The word a language gives a symbol it has no word for: never a word of its own.
constexpr const char* kFallbackWord = "error";

} // namespace

QString CheckSymbolWord(const QString& word, const std::string& language, const CLanguageList& languages,
                        const COwnSymbols& own, const std::string& self)
{
    if (word.isEmpty())
        return QStringLiteral("Skriv ordet for symbolet.");
    for (const QChar c : word)
        if (c.isSpace())
            return QStringLiteral("Bare ett ord, uten mellomrom.");
    const std::string bytes = platform::ToCp1252(word);
    if (platform::FromCp1252(bytes) != word)
        return QStringLiteral("Ordet har tegn som programmet ikke kan lagre.");
    if (bytes.size() > CLanguageList::kMaxWordLength)
        return QStringLiteral("Ordet er for langt.");
    const QString taken = QStringLiteral("«%1» er allerede ordet for et annet symbol.").arg(word);
    if (word.compare(QLatin1String(kFallbackWord), Qt::CaseInsensitive) == 0)
        return taken;
    if (own.WordTakenBy(language, bytes, self))
        return taken;
    const auto symbol = languages.FindSymbol(languages.FindLanguage(language), bytes);
    if (symbol && !IsOwnSymbolName(*symbol))
        return taken;
    return {};
}

} // namespace users
