#include "mail/AnswerInvite.h"

#include <array>
#include <string_view>

namespace
{

struct InviteText
{
    std::string_view language; // lower case, Windows-1252
    std::string_view line;     // UTF-8
};

constexpr std::string_view kEnglishLine =
    "Just answer in ordinary words: your answer reaches the child as pictures, and is read aloud.";

// A new language adds its line here; the names are those of the language files.
constexpr std::array<InviteText, 5> kLines = {{
    {"english", kEnglishLine},
    {"norsk",
     "Svar gjerne med vanlige ord: svaret kommer fram til barnet som bilder, og blir lest h\xc3\xb8yt."},
    {"bokm\xe5l", "Svar gjerne med vanlige ord: svaret kommer fram til barnet som bilder, og blir lest "
                  "h\xc3\xb8yt."},
    {"nynorsk",
     "Svar gjerne med vanlege ord: svaret kjem fram til barnet som bilete, og blir lese h\xc3\xb8gt."},
    {"svenska",
     "Svara g\xc3\xa4rna med vanliga ord: svaret n\xc3\xa5r barnet som bilder och l\xc3\xa4ses upp."},
}};

// Windows-1252 letters in lower case: ASCII and the Latin-1 capitals.
char Lower(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<char>(byte + 0x20);
    return c;
}

} // namespace

std::string AnswerInviteLine(const std::string& languageName)
{
    std::string name;
    for (const char c : languageName)
        name += Lower(c);
    for (const InviteText& text : kLines)
        if (text.language == name)
            return std::string(text.line);
    return std::string(kEnglishLine);
}
