#pragma once
// Word stems by the Snowball stemmers (libstemmer), so that "hunden",
// "hundene" and "hund", or "dogs" and "dog", are seen as one word.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sb_stemmer;

namespace platform
{

class CWordStemmer
{
  public:
    // `algorithm` is a Snowball stemmer's name ("norwegian", "english").
    // One that libstemmer does not have gives a stemmer that is not valid.
    explicit CWordStemmer(const std::string& algorithm);
    ~CWordStemmer();
    CWordStemmer(const CWordStemmer&) = delete;
    CWordStemmer& operator=(const CWordStemmer&) = delete;

    bool IsValid() const { return m_stemmer != nullptr; }
    // The stem of a lower-case Windows-1252 word, in Windows-1252; the word
    // itself when the stemmer is not valid. Safe to call from any thread.
    std::string Stem(std::string_view cp1252Word) const;

  private:
    sb_stemmer* m_stemmer = nullptr;
    // A Snowball stemmer keeps its work in itself: one word at a time.
    mutable std::mutex m_mutex;
};

// The Snowball stemmer for a language, by the language's name as its file
// gives it ("Norsk", "English", "Svenska", ... in any letter case), or "" for
// a language that has none.
std::string StemmerForLanguage(std::string_view languageName);

} // namespace platform
