#pragma once
// Decodes the bytes of a ".bmp" file into 32-bit pixels. Plain C++ without Qt, so
// that the fuzzer sees every step of the parsing.
//
// The pixel data is found the way the program always found it: right after the
// information header and its colour table (and the three bit-field masks that
// follow a 40-byte header). The file header's pixel-offset field is not used.
// Every size the file states is checked against the bytes that are really there,
// so a damaged or hostile file is refused and never read past its end.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform
{

// The largest picture we agree to decode (64 Mi pixels, 256 MiB of output); a
// photograph from a current camera fits, a header that claims more is refused.
inline constexpr std::uint64_t kMaxBitmapPixels = std::uint64_t{1} << 26;

struct DecodedBitmap
{
    std::int32_t width = 0;  // as stored in the file
    std::int32_t height = 0; // as stored: negative when the rows are stored top-down
    // width * |height| pixels as 0xFFRRGGBB, top row first, always opaque.
    std::vector<std::uint32_t> pixels;
    // The colour table (0xFFRRGGBB) when the colour count is 256 or fewer, else empty.
    std::vector<std::uint32_t> palette;

    std::int32_t Rows() const { return height < 0 ? -height : height; }
};

struct BitmapDecodeResult
{
    bool ok = false;
    DecodedBitmap bitmap; // filled only when ok
    std::string error;    // why the file was refused; empty when ok
};

// `file` is the whole file, starting with its 14-byte file header. A picture of
// more than `maxPixels` pixels is refused (the fuzzer lowers the limit: a few bytes
// of run-length data can claim a picture of any size).
BitmapDecodeResult DecodeBitmap(std::span<const std::uint8_t> file,
                                std::uint64_t maxPixels = kMaxBitmapPixels);

// Why DecodeBitmap would refuse `file`, found by the same checks without
// decoding a pixel; empty when it would decode it.
std::string BitmapProblem(std::span<const std::uint8_t> file, std::uint64_t maxPixels = kMaxBitmapPixels);

} // namespace platform
