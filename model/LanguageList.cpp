#include "model/LanguageList.h"

#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/Windows1252.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

const std::string kError = "error";
const std::string kNoLanguageFiles = "Beklager, men klarte ikke \xE5 finne spr\xE5kfilene";
const std::string kLanguageFilesError = "Beklager, men det oppsto en feil under lasting av spr\xE5kfilene";

// Splits the text into white-space separated words, each cut to the longest
// word the format allows, so that an over-long word never shifts the pairs.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && platform::IsAsciiSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !platform::IsAsciiSpace(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, std::min(i - start, CLanguageList::kMaxWordLength)));
    }
    return words;
}

} // namespace

std::vector<std::string> CLanguageList::FindLanguages(const std::string& folder)
{
    const platform::FolderListing listing = platform::ListFiles(folder, ".language");
    using Status = platform::FolderListing::Status;
    if (listing.status == Status::NotFound || (listing.status == Status::Ok && listing.names.empty()))
        return {kNoLanguageFiles};
    m_strFolder = folder;
    for (const std::string& name : listing.names)
    {
        CLanguage language;
        language.m_strFile = folder + "/" + name;
        m_arrLanguages.push_back(std::move(language));
    }
    if (listing.status == Status::ReadError)
        return {kLanguageFilesError};
    return {};
}

std::vector<std::string> CLanguageList::LoadWords()
{
    std::vector<std::string> problems;
    for (CLanguage& language : m_arrLanguages)
    {
        std::ifstream file(language.m_strFile, std::ios::binary);
        if (!file)
        {
            problems.emplace_back(std::strerror(errno));
            continue;
        }
        std::ostringstream text;
        text << file.rdbuf();
        ParseWords(text.str(), language);
    }
    std::ifstream little(m_strFolder + "/" + std::string(kLittleWordsFileName), std::ios::binary);
    if (little)
    {
        std::ostringstream text;
        text << little.rdbuf();
        platform::ForEachLine(text.str(),
                              [this](std::string_view line)
                              {
                                  line = platform::Trim(line);
                                  if (!line.empty() && line.front() != '#')
                                      m_littleWords.insert(platform::ToLowerCp1252(line));
                                  return true;
                              });
    }
    return problems;
}

void CLanguageList::ParseWords(const std::string& text, CLanguage& language)
{
    const std::vector<std::string> words = Words(text);
    if (words.empty())
        return;
    language.m_strName = words[0];
    const std::string algorithm = platform::StemmerForLanguage(language.m_strName);
    if (!algorithm.empty())
    {
        auto stemmer = std::make_shared<const platform::CWordStemmer>(algorithm);
        if (stemmer->IsValid())
            language.m_stemmer = std::move(stemmer);
    }
    for (std::size_t i = 1; i + 1 < words.size(); i += 2)
        AppendPair(language, words[i], words[i + 1]);
}

void CLanguageList::AppendPair(CLanguage& language, const std::string& symbol, const std::string& word)
{
    language.m_arrWords.push_back(CWordPair{platform::ToLowerCp1252(word.substr(0, kMaxWordLength)),
                                            platform::ToLowerCp1252(symbol.substr(0, kMaxWordLength))});
    const std::size_t index = language.m_arrWords.size() - 1;
    const CWordPair& pair = language.m_arrWords.back();
    language.m_firstOfWord.emplace(pair.m_strWord, index);
    language.m_firstOfSymbol.emplace(pair.m_strSymbol, index);
    if (language.m_stemmer)
        language.m_firstOfStem.emplace(language.m_stemmer->Stem(pair.m_strWord), index);
    // A word matched before the pair was added may match it now.
    std::lock_guard lock(language.m_matched->mutex);
    language.m_matched->symbolOf.clear();
}

void CLanguageList::AddWord(const std::string& language, const std::string& symbol, const std::string& word)
{
    const int index = FindLanguage(language);
    if (index >= 0)
        AppendPair(m_arrLanguages[static_cast<std::size_t>(index)], symbol, word);
}

std::optional<std::string> CLanguageList::FindSymbol(int language, const std::string& word) const
{
    if (language < 0 || language >= GetCount())
        return std::nullopt;
    const CLanguage& table = m_arrLanguages[static_cast<std::size_t>(language)];
    const auto found = table.m_firstOfWord.find(platform::ToLowerCp1252(word));
    if (found == table.m_firstOfWord.end())
        return std::nullopt;
    return table.m_arrWords[found->second].m_strSymbol;
}

void CLanguageList::FinishPendingLoad() const
{
    if (!m_pendingLoad)
        return;
    // Taken out first: the reading fills this list.
    const std::function<void()> finish = std::move(m_pendingLoad);
    m_pendingLoad = nullptr;
    finish();
}

int CLanguageList::FindLanguage(const std::string& name) const
{
    FinishPendingLoad();
    for (std::size_t i = 0; i < m_arrLanguages.size(); ++i)
    {
        if (m_arrLanguages[i].m_strName == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::string CLanguageList::SymbolToWord(int language, const std::string& symbol) const
{
    return FindWord(language, symbol).value_or(kError);
}

std::optional<std::string> CLanguageList::FindWord(int language, const std::string& symbol) const
{
    if (language < 0 || language >= GetCount())
        return std::nullopt;
    const CLanguage& table = m_arrLanguages[static_cast<std::size_t>(language)];
    const auto found = table.m_firstOfSymbol.find(platform::ToLowerCp1252(symbol));
    if (found == table.m_firstOfSymbol.end())
        return std::nullopt;
    return table.m_arrWords[found->second].m_strWord;
}

std::string CLanguageList::WordToSymbol(int language, const std::string& word) const
{
    if (language < 0 || language >= GetCount())
        return kError;
    const CLanguage& table = m_arrLanguages[static_cast<std::size_t>(language)];
    const auto found = table.m_firstOfWord.find(platform::ToLowerCp1252(word));
    return found != table.m_firstOfWord.end() ? table.m_arrWords[found->second].m_strSymbol : kError;
}

std::optional<std::string> CLanguageList::MatchWord(int language, std::string_view word) const
{
    // Enough for every word of a big mailbox; a flood of made-up words
    // starts the memory afresh instead of growing it.
    static constexpr std::size_t kMaxRemembered = 50000;
    if (language < 0 || language >= GetCount())
        return std::nullopt;
    const CLanguage& table = m_arrLanguages[static_cast<std::size_t>(language)];
    std::string lower = platform::ToLowerCp1252(word);
    const auto unlessLittle = [this](const std::string& symbol) -> std::optional<std::string>
    {
        if (m_littleWords.count(symbol) != 0)
            return std::nullopt;
        return symbol;
    };
    if (const auto found = table.m_firstOfWord.find(lower); found != table.m_firstOfWord.end())
        return unlessLittle(table.m_arrWords[found->second].m_strSymbol);
    if (!table.m_stemmer)
        return std::nullopt;
    CLanguage::MatchMemo& memo = *table.m_matched;
    {
        std::lock_guard lock(memo.mutex);
        if (const auto known = memo.symbolOf.find(lower); known != memo.symbolOf.end())
            return known->second;
    }
    const auto found = table.m_firstOfStem.find(table.m_stemmer->Stem(lower));
    std::optional<std::string> symbol;
    if (found != table.m_firstOfStem.end())
        symbol = unlessLittle(table.m_arrWords[found->second].m_strSymbol);
    std::lock_guard lock(memo.mutex);
    if (memo.symbolOf.size() >= kMaxRemembered)
        memo.symbolOf.clear();
    memo.symbolOf.emplace(std::move(lower), symbol);
    return symbol;
}
