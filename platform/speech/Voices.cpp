#include "platform/speech/Voices.h"

#include "platform/Windows1252.h"

#include <array>
#include <utility>

namespace platform
{

namespace
{

// Lower-case language names, as Windows-1252, and their voices. espeak-ng has
// no nynorsk voice; bokmål's reads nynorsk words close enough for a child.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kVoices{{
    {"norsk", "nb"},
    {"bokm\xE5l", "nb"},
    {"bokmal", "nb"},
    {"nynorsk", "nb"},
    {"english", "en"},
    {"svenska", "sv"},
    {"dansk", "da"},
    {"deutsch", "de"},
    {"suomi", "fi"},
    {"nederlands", "nl"},
    {"\xEDslenska", "is"},
}};

} // namespace

std::string VoiceForLanguage(std::string_view languageName)
{
    const std::string name = ToLowerCp1252(languageName);
    for (const auto& [language, voice] : kVoices)
    {
        if (name == language)
            return std::string(voice);
    }
    return {};
}

} // namespace platform
