#pragma once
// The check of an own symbol's word as the adult types it: one word, no
// space, characters the language files can hold, and no other symbol of the
// language with the same word (letter case aside), so that the word reads
// back as this symbol on every machine with the same tables.

#include <QString>

#include <string>

class CLanguageList;
class COwnSymbols;

namespace users
{

// Empty for a good word, else what is wrong, in Norwegian. `self` is the
// own symbol the word is for (empty for a new one): its own words are no
// clash, nor are the words the tables still give own symbols changed or
// removed since the start (the own list says what they are now).
QString CheckSymbolWord(const QString& word, const std::string& language, const CLanguageList& languages,
                        const COwnSymbols& own, const std::string& self);

} // namespace users
