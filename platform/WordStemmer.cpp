#include "platform/WordStemmer.h"

#include "platform/Windows1252.h"

#include <array>
#include <libstemmer.h>

namespace platform
{

namespace
{

struct LanguageStemmer
{
    std::string_view name; // lower case, UTF-8
    std::string_view algorithm;
};

// Nynorsk has no stemmer of its own; bokmål's endings are the nearest.
constexpr std::array kStemmers{
    LanguageStemmer{"norsk", "norwegian"},
    LanguageStemmer{"bokm\xc3\xa5l", "norwegian"},
    LanguageStemmer{"bokmal", "norwegian"},
    LanguageStemmer{"nynorsk", "norwegian"},
    LanguageStemmer{"norwegian", "norwegian"},
    LanguageStemmer{"english", "english"},
    LanguageStemmer{"engelsk", "english"},
    LanguageStemmer{"svenska", "swedish"},
    LanguageStemmer{"svensk", "swedish"},
    LanguageStemmer{"swedish", "swedish"},
    LanguageStemmer{"dansk", "danish"},
    LanguageStemmer{"danish", "danish"},
    LanguageStemmer{"suomi", "finnish"},
    LanguageStemmer{"finsk", "finnish"},
    LanguageStemmer{"finnish", "finnish"},
    LanguageStemmer{"deutsch", "german"},
    LanguageStemmer{"tysk", "german"},
    LanguageStemmer{"german", "german"},
    LanguageStemmer{"nederlands", "dutch"},
    LanguageStemmer{"fran\xc3\xa7"
                    "ais",
                    "french"},
    LanguageStemmer{"fransk", "french"},
    LanguageStemmer{"espa\xc3\xb1ol", "spanish"},
    LanguageStemmer{"spansk", "spanish"},
    LanguageStemmer{"italiano", "italian"},
    LanguageStemmer{"portugu\xc3\xaas", "portuguese"},
};

} // namespace

CWordStemmer::CWordStemmer(const std::string& algorithm)
    : m_stemmer(sb_stemmer_new(algorithm.c_str(), "UTF_8"))
{
}

CWordStemmer::~CWordStemmer()
{
    if (m_stemmer != nullptr)
        sb_stemmer_delete(m_stemmer);
}

std::string CWordStemmer::Stem(std::string_view cp1252Word) const
{
    if (m_stemmer == nullptr || cp1252Word.empty())
        return std::string(cp1252Word);
    const std::string utf8 = Cp1252ToUtf8(cp1252Word);
    std::lock_guard lock(m_mutex);
    const sb_symbol* stem = sb_stemmer_stem(m_stemmer, reinterpret_cast<const sb_symbol*>(utf8.data()),
                                            static_cast<int>(utf8.size()));
    if (stem == nullptr)
        return std::string(cp1252Word); // out of memory: the word as it is
    const auto length = static_cast<std::size_t>(sb_stemmer_length(m_stemmer));
    return Utf8ToCp1252(std::string_view(reinterpret_cast<const char*>(stem), length));
}

std::string StemmerForLanguage(std::string_view languageName)
{
    const std::string lower = Cp1252ToUtf8(ToLowerCp1252(languageName));
    for (const LanguageStemmer& known : kStemmers)
        if (known.name == lower)
            return std::string(known.algorithm);
    return {};
}

} // namespace platform
