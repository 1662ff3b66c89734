#pragma once
// The dictionaries that turn symbols into words of a language and back, one
// "*.language" file each in the program's "Languages" folder.

#include "platform/WordStemmer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct CWordPair
{
    std::string m_strWord;   // lower case
    std::string m_strSymbol; // lower case
};

struct CLanguage
{
    std::string m_strName; // case as written in the file
    std::string m_strFile;
    std::vector<CWordPair> m_arrWords;
    // The first pair of each word and of each symbol, so that reading a long
    // message does not walk the whole table for every word.
    std::unordered_map<std::string, std::size_t> m_firstOfWord;
    std::unordered_map<std::string, std::size_t> m_firstOfSymbol;
    // The first pair of each word's stem, for words read in other forms;
    // empty for a language that has no stemmer.
    std::shared_ptr<const platform::CWordStemmer> m_stemmer;
    std::unordered_map<std::string, std::size_t> m_firstOfStem;
    // What MatchWord found for the words it was asked before: letters repeat
    // their little words, and a stem costs more than a look in a table.
    struct MatchMemo
    {
        std::mutex mutex;
        std::unordered_map<std::string, std::optional<std::string>> symbolOf;
    };
    std::shared_ptr<MatchMemo> m_matched = std::make_shared<MatchMemo>();
};

class CLanguageList
{
  public:
    // Words longer than this are cut to it.
    static constexpr std::size_t kMaxWordLength = 80;
    // Beside the language files: the symbols of the little words ("og", "i",
    // "det" ...), one name a line, which a letter's own text leaves as words.
    static constexpr std::string_view kLittleWordsFileName = "little-words.txt";

    // Lists the language files of `folder` (sorted by file name). Returns what
    // the user is to be told, in the words shown: there are none, or the folder
    // could not be read to the end (the languages found before stay).
    std::vector<std::string> FindLanguages(const std::string& folder);
    // Reads every listed file, and the little words beside them (a missing
    // list is none). Returns the system's text for each language file that
    // could not be opened; such a language keeps an empty name and no words.
    std::vector<std::string> LoadWords();

    // A reading of the tables still to be done (the start screen shows no
    // word, so the program reads them once the first screen is painted):
    // `finish` does it, on the window thread. Every finder below calls it
    // first, once; a reader on another thread must have FinishPendingLoad
    // called on the window thread before it starts.
    void SetPendingLoad(std::function<void()> finish) { m_pendingLoad = std::move(finish); }
    void FinishPendingLoad() const;

    // The index of the first language with exactly this name, or -1.
    int FindLanguage(const std::string& name) const;
    // The word for a symbol, or "error" (for an unknown symbol or index).
    std::string SymbolToWord(int language, const std::string& symbol) const;
    // The word for a symbol; none for an unknown symbol or index.
    std::optional<std::string> FindWord(int language, const std::string& symbol) const;
    // The symbol for a word, or "error".
    std::string WordToSymbol(int language, const std::string& word) const;
    // The symbol for a word; none when the language has no such word.
    std::optional<std::string> FindSymbol(int language, const std::string& word) const;
    // Adds a pair after those of the language named `language` (its name
    // exactly; nothing when no language has it), as if its file ended with it.
    void AddWord(const std::string& language, const std::string& symbol, const std::string& word);
    // The symbol for a word of a received letter's own text, which may be
    // written in any form ("hundene" for "hund"), or none. The rule: a
    // pair whose word is the word itself wins (the first in file order, as
    // in WordToSymbol); otherwise the first pair in file order whose word
    // has the same stem, by the language's Snowball stemmer. A little word's
    // symbol is never the match: an adult's sentence is full of them, and a
    // letter's few pictures are for what it tells. A symbol line, written
    // word for word from symbols, carries them (WordToSymbol).
    std::optional<std::string> MatchWord(int language, std::string_view word) const;

    int GetCount() const
    {
        FinishPendingLoad();
        return static_cast<int>(m_arrLanguages.size());
    }
    const CLanguage& GetAt(int index) const
    {
        FinishPendingLoad();
        return m_arrLanguages.at(static_cast<std::size_t>(index));
    }

    // Reads one language from the bytes of a language file.
    static void ParseWords(const std::string& text, CLanguage& language);

  private:
    static void AppendPair(CLanguage& language, const std::string& symbol, const std::string& word);

    std::vector<CLanguage> m_arrLanguages;
    std::string m_strFolder;
    std::unordered_set<std::string> m_littleWords; // symbol names, lower case
    mutable std::function<void()> m_pendingLoad;
};
