#pragma once
// Which espeak-ng voice speaks which of our languages. A language is known by
// the name its language file starts with ("Norsk", "English").

#include <string>
#include <string_view>

namespace platform
{

// The voice for a language name (Windows-1252, any case), or "" when the
// language has none: such a language stays silent.
std::string VoiceForLanguage(std::string_view languageName);

} // namespace platform
