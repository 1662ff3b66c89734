#pragma once
// A letter as it is read aloud: every word in order, also those that show no
// picture, each with the symbol it shows as. The symbols come out in the
// order and number CEmail::DecodeSymbols gives them, so a screen can light
// up its n-th symbol as the word that made it is heard.

#include <cstdint>
#include <string>
#include <vector>

class CEmail;
class CLanguageList;
class CSymbolLibrary;

struct CLetterWord
{
    // Windows-1252, or an emoji's mark (Emoji.h). A symbol line's word is
    // said as the reader's language names its symbol.
    std::string text;
    std::uint32_t symbolId = 0; // 0: the word shows no picture
    bool lineWord = false;      // a word of the letter's "VIMLO: " line
};

// The most words read aloud from one letter.
inline constexpr std::size_t kMaxLetterWords = 400;

std::vector<CLetterWord> LetterWords(const CEmail& email, const std::string& readerLanguage,
                                     const CLanguageList& languages, const CSymbolLibrary& library);
