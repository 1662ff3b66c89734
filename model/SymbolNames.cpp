#include "model/SymbolNames.h"

#include "platform/AsciiText.h"

#include <array>

namespace
{

constexpr std::array<std::string_view, kCategoryCount> kKeywords = {"hum",  "food",  "house", "misc",
                                                                    "mood", "natur", "play",  "trav"};

} // namespace

std::string_view CategoryKeyword(int category)
{
    return category >= 0 && category < kCategoryCount ? kKeywords[static_cast<std::size_t>(category)]
                                                      : std::string_view();
}

int CategoryOfFileName(std::string_view fileName)
{
    const std::string lower = platform::ToLowerAscii(fileName);
    for (std::size_t i = 0; i < kKeywords.size(); ++i)
    {
        if (lower.find(kKeywords[i]) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

std::string SymbolNameOfFileName(std::string_view fileName)
{
    const std::size_t last = fileName.find_last_not_of(".bmp");
    return std::string(last == std::string_view::npos ? std::string_view() : fileName.substr(0, last + 1));
}
