// libFuzzer target for the ".bmp" decoder: any bytes must either be refused with a
// reason or give a picture whose pixel count matches its stated size, and the
// check that decodes nothing must agree.

#include "platform/gui/BitmapDecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A lower size limit than the program's keeps each run fast; the limit itself is
    // the same code path either way.
    constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 16;
    const platform::BitmapDecodeResult result = platform::DecodeBitmap({data, size}, kMaxPixels);
    // The check without decoding must say the same.
    if (platform::BitmapProblem({data, size}, kMaxPixels) != result.error)
        std::abort();
    if (!result.ok)
    {
        if (result.error.empty())
            std::abort();
        return 0;
    }
    const platform::DecodedBitmap& bitmap = result.bitmap;
    if (bitmap.pixels.size() > kMaxPixels)
        std::abort();
    if (bitmap.width <= 0 || bitmap.height == 0 || bitmap.palette.size() > 256)
        std::abort();
    if (bitmap.pixels.size() !=
        static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.Rows()))
        std::abort();
    for (const std::uint32_t pixel : bitmap.pixels)
        if (pixel >> 24 != 0xFF)
            std::abort();
    return 0;
}
