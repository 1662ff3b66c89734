#pragma once
// The size of a photo or drawing that comes with a letter, read from its own
// header bytes (JPEG, PNG, GIF) without decoding it, so that a picture can be
// judged before any memory is spent on its pixels.

#include <cstdint>
#include <optional>
#include <string_view>

// The largest picture a letter may bring: a 60-megapixel photo, no side longer
// than 30,000 pixels. A header that claims more is a hostile file or a broken one.
inline constexpr std::uint32_t kMaxPictureSide = 30000;
inline constexpr std::uint64_t kMaxPicturePixels = 60'000'000;

struct CPictureSize
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size as shown: a JPEG whose EXIF orientation turns it a quarter turn
// has its sides swapped. None for bytes that are no whole JPEG, PNG or GIF
// (a JPEG or PNG cut short has no end marker), and for a size beyond the limits.
std::optional<CPictureSize> ReadPictureSize(std::string_view bytes);
