#pragma once
// A picture as the screen takes it: the program's embedded bitmaps are turned
// into this form when the program is built (tools/bitmap-pixels), so that at
// start-up a picture is read where it lies instead of being decoded.
//
// The form: the four bytes "VPX1", the width, the height and a zero as 32-bit
// numbers in the machine's own byte order, then width * height pixels as
// 32-bit 0xFFRRGGBB numbers, top row first. It is made and read on the same
// machine, so the byte order is never in question.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace platform
{

inline constexpr char kPixelFileMagic[4] = {'V', 'P', 'X', '1'};
inline constexpr std::size_t kPixelFileHeaderSize = 16;

struct PixelFileView
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::uint8_t* pixels = nullptr; // width * height 32-bit pixels
};

// The picture in `bytes`, or nothing when they are not one whole picture of this form.
inline std::optional<PixelFileView> ReadPixelFile(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kPixelFileHeaderSize || std::memcmp(bytes.data(), kPixelFileMagic, 4) != 0)
        return std::nullopt;
    PixelFileView view;
    std::memcpy(&view.width, bytes.data() + 4, 4);
    std::memcpy(&view.height, bytes.data() + 8, 4);
    // Two 32-bit sizes multiply without overflow in 64 bits.
    const std::uint64_t pixelCount = std::uint64_t{view.width} * view.height;
    const std::size_t pixelBytes = bytes.size() - kPixelFileHeaderSize;
    if (pixelCount == 0 || pixelBytes % 4 != 0 || pixelCount != pixelBytes / 4)
        return std::nullopt;
    view.pixels = bytes.data() + kPixelFileHeaderSize;
    return view;
}

} // namespace platform
