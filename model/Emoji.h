#pragma once
// Emoji in received text. The program's text is Windows-1252, which has no
// emoji, so an emoji read from a letter travels through that text as a mark:
// kEmojiMark, its code points in hexadecimal joined by '-', kEmojiMark
// ("\x1A" "2764-fe0f" "\x1A"). Readers of the text find the marks as words
// of their own (MessageWords.h); the symbols that picture emoji are found
// from them (EmojiTable.h), and the speech gets the emoji back (EmojiText).

#include <cstddef>
#include <string>
#include <string_view>

// The substitute control character, which no letter's text holds: text read
// with marks has every such byte of its own taken out.
inline constexpr char kEmojiMark = '\x1A';

// Whether `codePoint` begins an emoji: the pictographic blocks of Unicode
// (faces, people, animals, food, objects, symbols, flags' letters). Letters,
// digits and the signs Windows-1252 has (©, ®, ™) never do.
bool IsEmojiStart(char32_t codePoint);

// Reads the emoji sequence that starts at byte `at` of UTF-8 `text`: its base
// with variation selectors, skin tones and keycap, further parts joined by
// zero-width joiners, tag letters, or a flag's two letters. Appends its mark
// to `out` and returns the bytes it took; 0 (and nothing appended) when no
// emoji starts there.
std::size_t TakeUtf8Emoji(std::string_view text, std::size_t at, std::string& out);

// Appends the mark of a sequence of code points.
void AppendEmojiMark(std::string& out, std::u32string_view sequence);

// Whether `word` is one whole mark, and the code points it holds (empty when
// it is not a mark).
bool IsEmojiMark(std::string_view word);
std::u32string EmojiOfMark(std::string_view mark);

// Windows-1252 text with marks as UTF-8, each mark as its emoji again.
std::string EmojiTextToUtf8(std::string_view text);
