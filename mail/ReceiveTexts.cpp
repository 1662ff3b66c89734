#include "mail/ReceiveTexts.h"

std::string SizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kKilo = 1024;
    constexpr std::uint64_t kMega = 1024 * 1024;
    if (bytes < kMega)
        return std::to_string((bytes + kKilo - 1) / kKilo) + " kB";
    const std::uint64_t tenths = (bytes * 10 + kMega / 2) / kMega;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}
