// libFuzzer target for a letter's pictures: any bytes must either give no
// picture or one that fits the box, and the size judged before decoding must
// always fit the limits and the box.

#include "platform/gui/LetterPicture.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::uint32_t Read32(const std::uint8_t* data)
{
    return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
           std::uint32_t{data[3]} << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Lower limits than the program's keep each run fast; the code that
    // applies them is the same.
    platform::CLetterPictureLimits limits;
    limits.maxPixels = 4'000'000;
    limits.maxSide = 4'000;
    limits.maxDecodeMegabytes = 32;
    const QSize box(300, 200);

    // The first bytes also pick a declared size, to try the fitting alone.
    if (size >= 9)
    {
        const QSize declared(static_cast<int>(Read32(data) & 0x7FFFFFFF),
                             static_cast<int>(Read32(data + 4) & 0x7FFFFFFF));
        const bool quarterTurn = (data[8] & 1) != 0;
        if (const auto fitted = platform::LetterPictureDecodeSize(declared, quarterTurn, box, limits))
        {
            const QSize shown = quarterTurn ? fitted->transposed() : *fitted;
            Check(shown.width() >= 1 && shown.height() >= 1);
            Check(shown.width() <= box.width() && shown.height() <= box.height());
            Check(static_cast<std::uint64_t>(declared.width()) *
                      static_cast<std::uint64_t>(declared.height()) <=
                  limits.maxPixels);
        }
    }

    const QImage picture = platform::DecodeLetterPicture(
        std::string_view(reinterpret_cast<const char*>(data), size), box, limits);
    if (!picture.isNull())
        Check(picture.width() <= box.width() && picture.height() <= box.height());
    return 0;
}
