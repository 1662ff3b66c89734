#pragma once
// The family's own symbols, made by an adult from a photo or a drawing. They
// live in the data folder, never among the shipped files: each is a symbol
// picture in "OwnSymbols" (a 100 x 100 bitmap like those of "Symbols", read
// by the same loader, its file name giving its category and name), and their
// words in every language are the file "OwnSymbols/words.txt" beside them,
// which is read after the shipped language files as additions to them.
//
// The words file is Windows-1252 text, one word a line: the language's name
// (as its language file names it), the symbol's name and the word, separated
// by white space. Lines starting with '#' are comments. A symbol that was
// removed keeps its words on lines that start with "removed": its picture
// is gone, but a letter that uses its word is still known to have meant a
// symbol (it shows the unknown picture with the word), and its number is
// never given again.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CLanguageList;

struct COwnSymbol
{
    std::string name;                         // "hum_own3": the picture's file name less ".bmp"
    int category = -1;                        // from the name's keyword, as for every symbol picture
    std::map<std::string, std::string> words; // language name -> word, lower case
};

class COwnSymbols
{
  public:
    static constexpr std::string_view kFolderName = "OwnSymbols";
    static constexpr std::string_view kWordsFileName = "words.txt";

    // The own symbols of the data folder `dataFolder` (ending with "/").
    explicit COwnSymbols(std::string dataFolder);

    // The folder of the pictures and the words file, without a trailing "/".
    std::string Folder() const;
    std::string WordsFile() const;
    // The picture file of the symbol named `name`.
    std::string PictureFile(const std::string& name) const;

    // Reads the words file and the pictures: every picture is a symbol,
    // with the words the file gives it. A missing folder gives none.
    void Load();
    // Writes the words file (atomically); throws platform::FileError.
    void Save() const;

    const std::vector<COwnSymbol>& GetAll() const { return m_symbols; }
    // The symbols removed, with the words no symbol has taken since.
    const std::vector<COwnSymbol>& GetRemoved() const { return m_removed; }
    const COwnSymbol* Find(const std::string& name) const;

    // A name for a new symbol of `category`: the category's keyword, "_own"
    // and a number no own symbol of the folder has.
    std::string NewName(int category) const;
    // The same symbol moved to another category: its number stays.
    static std::string NameInCategory(const std::string& name, int category);

    // Puts `symbol` in the list, replacing the one named `oldName` (empty:
    // a new one); a removed symbol's word it takes is the removed one's no
    // more. Only the list; the caller writes the picture and saves.
    void Put(const std::string& oldName, COwnSymbol symbol);
    // Moves the symbol to the removed ones; only the list.
    void Remove(const std::string& name);

    // The own symbol, other than `except`, that has `word` in `language`.
    std::optional<std::string> WordTakenBy(const std::string& language, const std::string& word,
                                           const std::string& except) const;

  private:
    std::string m_strDataFolder;
    std::vector<COwnSymbol> m_symbols;
    std::vector<COwnSymbol> m_removed;
};

// Whether a symbol name is one an own symbol is given ("play_own12").
bool IsOwnSymbolName(std::string_view name);

// Adds the words of the own symbols, and of the removed ones, to the tables
// of the languages they name, after the shipped words.
void AddOwnWords(const COwnSymbols& own, CLanguageList& languages);
