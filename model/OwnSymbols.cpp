#include "model/OwnSymbols.h"

#include "model/LanguageList.h"
#include "model/SymbolNames.h"
#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolders.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{

constexpr std::string_view kOwnMark = "_own";
constexpr std::string_view kRemovedMark = "removed";
constexpr std::string_view kPictureSuffix = ".bmp";
constexpr std::string_view kWordsHeading =
    "# The words of the family's own symbols: language, symbol, word.\n";

// The number after "_own" in an own symbol's name, or -1.
int OwnNumber(std::string_view name)
{
    const std::size_t mark = name.rfind(kOwnMark);
    if (mark == std::string_view::npos || mark + kOwnMark.size() >= name.size())
        return -1;
    const std::string_view digits = name.substr(mark + kOwnMark.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    int number = 0;
    for (const char c : digits)
        number = number * 10 + (c - '0');
    return number;
}

std::vector<std::string> Tokens(std::string_view line)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && platform::IsAsciiSpace(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !platform::IsAsciiSpace(line[i]))
            ++i;
        if (i > start)
            tokens.emplace_back(line.substr(start, i - start));
    }
    return tokens;
}

} // namespace

bool IsOwnSymbolName(std::string_view name)
{
    const std::size_t mark = name.rfind(kOwnMark);
    return OwnNumber(name) >= 0 && CategoryOfFileName(name.substr(0, mark)) >= 0;
}

COwnSymbols::COwnSymbols(std::string dataFolder) : m_strDataFolder(std::move(dataFolder)) {}

std::string COwnSymbols::Folder() const
{
    return m_strDataFolder + std::string(kFolderName);
}

std::string COwnSymbols::WordsFile() const
{
    return Folder() + "/" + std::string(kWordsFileName);
}

std::string COwnSymbols::PictureFile(const std::string& name) const
{
    return Folder() + "/" + name + std::string(kPictureSuffix);
}

void COwnSymbols::Load()
{
    m_symbols.clear();
    m_removed.clear();
    const platform::FolderListing listing = platform::ListFiles(Folder(), std::string(kPictureSuffix));
    for (const std::string& fileName : listing.names)
    {
        const std::string name = SymbolNameOfFileName(fileName);
        // Only the pictures this program names: the loader reads them all,
        // but only these are the adult's to change.
        if (name + std::string(kPictureSuffix) != fileName || !IsOwnSymbolName(name))
            continue;
        m_symbols.push_back(COwnSymbol{name, CategoryOfFileName(name), {}});
    }
    std::ifstream file(WordsFile(), std::ios::binary);
    if (!file)
        return;
    std::ostringstream text;
    text << file.rdbuf();
    platform::ForEachLine(
        text.str(),
        [this](std::string_view line)
        {
            const std::vector<std::string> tokens = Tokens(line);
            if (line.empty() || line.front() == '#')
                return true;
            if (tokens.size() == 4 && tokens[0] == kRemovedMark && IsOwnSymbolName(tokens[2]))
            {
                auto removed = std::find_if(m_removed.begin(), m_removed.end(),
                                            [&](const COwnSymbol& s) { return s.name == tokens[2]; });
                if (removed == m_removed.end())
                    removed = m_removed.insert(m_removed.end(),
                                               COwnSymbol{tokens[2], CategoryOfFileName(tokens[2]), {}});
                removed->words.emplace(tokens[1], platform::ToLowerCp1252(tokens[3]));
                return true;
            }
            if (tokens.size() != 3)
                return true;
            for (COwnSymbol& symbol : m_symbols)
                if (symbol.name == tokens[1])
                    symbol.words.emplace(tokens[0], platform::ToLowerCp1252(tokens[2]));
            return true;
        });
}

void COwnSymbols::Save() const
{
    std::string text(kWordsHeading);
    for (const COwnSymbol& symbol : m_symbols)
        for (const auto& [language, word] : symbol.words)
            text += language + " " + symbol.name + " " + word + "\n";
    for (const COwnSymbol& symbol : m_removed)
        for (const auto& [language, word] : symbol.words)
            text += std::string(kRemovedMark) + " " + language + " " + symbol.name + " " + word + "\n";
    std::string error;
    if (!platform::MakeFolder(Folder() + "/", &error))
        throw platform::FileError(platform::PathInMessage(Folder()) + ": " + error);
    platform::AtomicFileWriter writer(WordsFile());
    writer.Write(text.data(), text.size());
    writer.Commit();
}

const COwnSymbol* COwnSymbols::Find(const std::string& name) const
{
    const auto found =
        std::find_if(m_symbols.begin(), m_symbols.end(), [&](const COwnSymbol& s) { return s.name == name; });
    return found != m_symbols.end() ? &*found : nullptr;
}

std::string COwnSymbols::NewName(int category) const
{
    int largest = 0;
    for (const auto* list : {&m_symbols, &m_removed})
        for (const COwnSymbol& symbol : *list)
            largest = std::max(largest, OwnNumber(symbol.name));
    return std::string(CategoryKeyword(category)) + std::string(kOwnMark) + std::to_string(largest + 1);
}

std::string COwnSymbols::NameInCategory(const std::string& name, int category)
{
    return std::string(CategoryKeyword(category)) + std::string(kOwnMark) + std::to_string(OwnNumber(name));
}

void COwnSymbols::Put(const std::string& oldName, COwnSymbol symbol)
{
    for (COwnSymbol& removed : m_removed)
        for (const auto& [language, word] : symbol.words)
            if (const auto found = removed.words.find(language);
                found != removed.words.end() && found->second == word)
                removed.words.erase(found);
    m_removed.erase(std::remove_if(m_removed.begin(), m_removed.end(),
                                   [](const COwnSymbol& s) { return s.words.empty(); }),
                    m_removed.end());
    for (COwnSymbol& known : m_symbols)
        if (!oldName.empty() && known.name == oldName)
        {
            known = std::move(symbol);
            return;
        }
    m_symbols.push_back(std::move(symbol));
}

void COwnSymbols::Remove(const std::string& name)
{
    for (const COwnSymbol& symbol : m_symbols)
        if (symbol.name == name && !symbol.words.empty())
            m_removed.push_back(symbol);
    m_symbols.erase(std::remove_if(m_symbols.begin(), m_symbols.end(),
                                   [&](const COwnSymbol& s) { return s.name == name; }),
                    m_symbols.end());
}

std::optional<std::string> COwnSymbols::WordTakenBy(const std::string& language, const std::string& word,
                                                    const std::string& except) const
{
    const std::string lower = platform::ToLowerCp1252(word);
    for (const COwnSymbol& symbol : m_symbols)
    {
        if (symbol.name == except)
            continue;
        const auto found = symbol.words.find(language);
        if (found != symbol.words.end() && found->second == lower)
            return symbol.name;
    }
    return std::nullopt;
}

void AddOwnWords(const COwnSymbols& own, CLanguageList& languages)
{
    for (const auto* list : {&own.GetAll(), &own.GetRemoved()})
        for (const COwnSymbol& symbol : *list)
            for (const auto& [language, word] : symbol.words)
                languages.AddWord(language, symbol.name, word);
}
