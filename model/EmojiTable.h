#pragma once
// Which symbol pictures which emoji: the file "emoji.txt" beside the symbol
// pictures. Each line holds a symbol's name, then every emoji it pictures as
// code points in hexadecimal joined by '-' ("misc_adore 2764 1f496");
// lines starting with '#' say what the file is.

#include <string>
#include <string_view>
#include <unordered_map>

class CEmojiTable
{
  public:
    // The file's name in the symbols folder.
    static constexpr std::string_view kFileName = "emoji.txt";

    // Reads the table from the bytes of such a file; a line it cannot read
    // is skipped. For an emoji listed twice, the first line wins.
    void Parse(std::string_view text);
    // Reads the file; false when it cannot be read (the table stays empty).
    bool Load(const std::string& path);

    // The name of the symbol that pictures `emoji`, or "" when none does.
    // Variation selectors and skin tones are taken off first; a sequence of
    // parts joined by zero-width joiners that is not listed whole is looked
    // up without its gender sign, as a person instead of a man or a woman,
    // and at last by its first part alone ("woman teacher" finds "teacher",
    // "woman raising hand" finds "person raising hand", "black cat" finds "cat").
    std::string SymbolOf(std::u32string_view emoji) const;

    bool IsEmpty() const { return m_symbolOf.empty(); }

  private:
    std::unordered_map<std::u32string, std::string> m_symbolOf;
};
