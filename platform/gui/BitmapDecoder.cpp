#include "platform/gui/BitmapDecoder.h"

#include <algorithm>
#include <array>
#include <bit>

namespace platform
{

namespace
{

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitFields = 3;

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return kOpaque | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

BitmapDecodeResult Refuse(std::string why)
{
    BitmapDecodeResult result;
    result.error = std::move(why);
    return result;
}

// One colour channel of a bit-field pixel, widened or narrowed to 8 bits.
struct Channel
{
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    std::uint8_t Extract(std::uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<std::uint8_t>(value >> (bits - 8));
        // Scale so that the largest value is full intensity: 5-bit 31 is 255, not 248.
        const std::uint32_t top = (std::uint32_t{1} << bits) - 1;
        return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
    }
};

// Masks must be runs of adjacent bits inside the pixel that do not overlap, or
// there is no sensible way to read a colour out of them.
bool MakeChannels(const std::array<std::uint32_t, 3>& masks, int bitsPerPixel, std::array<Channel, 3>& out,
                  std::string& error)
{
    const std::uint32_t pixelBits = bitsPerPixel == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bitsPerPixel) - 1;
    std::uint32_t seen = 0;
    for (std::size_t i = 0; i < 3; ++i)
    {
        const std::uint32_t mask = masks[i];
        if (mask & ~pixelBits)
        {
            error = "a colour mask reaches beyond the pixel's bits";
            return false;
        }
        if (mask & seen)
        {
            error = "the colour masks overlap";
            return false;
        }
        seen |= mask;
        Channel& channel = out[i];
        channel.mask = mask;
        if (mask == 0)
            continue;
        channel.shift = std::countr_zero(mask);
        channel.bits = std::popcount(mask);
        if (channel.bits != 32 && (mask >> channel.shift) != (std::uint32_t{1} << channel.bits) - 1)
        {
            error = "a colour mask is not one run of bits";
            return false;
        }
    }
    return true;
}

struct Layout
{
    std::size_t headerSize = 0;
    bool core = false; // 12-byte header: 16-bit sizes, 3-byte colour entries
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t rows = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
};

bool ReadLayout(std::span<const std::uint8_t> block, std::uint64_t maxPixels, Layout& layout,
                std::string& error)
{
    if (block.size() < 4)
    {
        error = "the information header is missing";
        return false;
    }
    const std::uint32_t headerSize = U32(block.data());
    switch (headerSize)
    {
    case 12:  // BITMAPCOREHEADER (OS/2 1.x and old Windows)
    case 40:  // BITMAPINFOHEADER
    case 52:  // with the red, green and blue masks (Adobe)
    case 56:  // and the alpha mask
    case 108: // BITMAPV4HEADER
    case 124: // BITMAPV5HEADER
        break;
    default:
        error = "unsupported information header size " + std::to_string(headerSize);
        return false;
    }
    if (block.size() < headerSize)
    {
        error = "the information header is cut off";
        return false;
    }
    layout.headerSize = headerSize;
    const std::uint8_t* h = block.data();
    std::uint16_t planes = 0;
    if (headerSize == kCoreHeaderSize)
    {
        layout.core = true;
        layout.width = U16(h + 4);
        layout.height = U16(h + 6);
        planes = U16(h + 8);
        layout.bitsPerPixel = U16(h + 10);
    }
    else
    {
        layout.width = static_cast<std::int32_t>(U32(h + 4));
        layout.height = static_cast<std::int32_t>(U32(h + 8));
        planes = U16(h + 12);
        layout.bitsPerPixel = U16(h + 14);
        layout.compression = U32(h + 16);
        layout.coloursUsed = U32(h + 32);
    }
    if (planes != 1)
    {
        error = "the plane count is " + std::to_string(planes) + ", not 1";
        return false;
    }
    if (layout.width <= 0)
    {
        error = "the width is " + std::to_string(layout.width);
        return false;
    }
    if (layout.height == 0)
    {
        error = "the height is 0";
        return false;
    }
    layout.topDown = layout.height < 0;
    layout.rows = layout.topDown ? std::uint64_t{0} - static_cast<std::uint64_t>(std::int64_t{layout.height})
                                 : static_cast<std::uint64_t>(layout.height);
    if (static_cast<std::uint64_t>(layout.width) * layout.rows > maxPixels)
    {
        error = "the picture is too large";
        return false;
    }

    const int bpp = layout.bitsPerPixel;
    const bool knownDepth =
        bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || (!layout.core && (bpp == 16 || bpp == 32));
    if (!knownDepth)
    {
        error = "unsupported bits per pixel " + std::to_string(bpp);
        return false;
    }
    switch (layout.compression)
    {
    case kCompressionNone:
        break;
    case kCompressionRle8:
    case kCompressionRle4:
        if (bpp != (layout.compression == kCompressionRle8 ? 8 : 4))
        {
            error = "run-length compression does not match the bits per pixel";
            return false;
        }
        if (layout.topDown)
        {
            error = "run-length compressed rows cannot be top-down";
            return false;
        }
        break;
    case kCompressionBitFields:
        if (bpp != 16 && bpp != 32)
        {
            error = "bit-field masks need 16 or 32 bits per pixel";
            return false;
        }
        break;
    default:
        error = "unsupported compression " + std::to_string(layout.compression);
        return false;
    }
    return true;
}

std::uint32_t PaletteIndexColour(const std::vector<std::uint32_t>& table, unsigned index)
{
    // An index past the colour table has no colour; show it black.
    return index < table.size() ? table[index] : kOpaque;
}

// Run-length encoded rows, bottom-up. Skipped and missing pixels stay black; a
// stream that ends early leaves the rest of the picture black as well.
void DecodeRle(std::span<const std::uint8_t> data, const Layout& layout,
               const std::vector<std::uint32_t>& table, std::vector<std::uint32_t>& pixels)
{
    const bool four = layout.compression == kCompressionRle4;
    const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
    std::uint64_t x = 0;
    std::uint64_t y = 0; // counted from the bottom row
    auto put = [&](unsigned index)
    {
        if (x < width && y < layout.rows)
            pixels[(layout.rows - 1 - y) * width + x] = PaletteIndexColour(table, index);
        ++x;
    };
    std::size_t pos = 0;
    while (pos + 2 <= data.size() && y < layout.rows)
    {
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        if (count > 0)
        {
            for (unsigned i = 0; i < count; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0)
        { // end of line
            x = 0;
            ++y;
        }
        else if (value == 1)
        { // end of picture
            break;
        }
        else if (value == 2)
        { // move right and up
            if (pos + 2 > data.size())
                break;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        }
        else
        { // `value` pixels stored as they are, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (pos + bytes > data.size())
                break;
            for (unsigned i = 0; i < value; ++i)
            {
                const std::uint8_t byte = data[pos + (four ? i / 2 : i)];
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            pos += bytes + (bytes & 1);
        }
    }
}

// What decoding needs once the headers are read and every size the file
// states is checked against the bytes that are there.
struct Plan
{
    Layout layout;
    std::uint64_t colourCount = 0;
    std::vector<std::uint32_t> table;
    std::array<Channel, 3> channels{};
    std::span<const std::uint8_t> data; // the pixel data
};

bool MakePlan(std::span<const std::uint8_t> file, std::uint64_t maxPixels, Plan& plan, std::string& error)
{
    if (file.size() < kFileHeaderSize)
    {
        error = "the file is shorter than its 14-byte file header";
        return false;
    }
    if (file[0] != 'B' || file[1] != 'M')
    {
        error = "the file does not begin with \"BM\"";
        return false;
    }

    const std::span<const std::uint8_t> block = file.subspan(kFileHeaderSize);
    Layout& layout = plan.layout;
    if (!ReadLayout(block, maxPixels, layout, error))
        return false;
    const int bpp = layout.bitsPerPixel;

    // Colour count: the colours-used field, or else every colour the depth can name.
    plan.colourCount = layout.coloursUsed != 0 ? layout.coloursUsed : std::uint64_t{1} << bpp;
    const std::uint64_t entrySize = layout.core ? 3 : 4;
    // The bit-field masks follow a 40-byte header; the larger headers hold them.
    const bool masksAfterHeader =
        layout.compression == kCompressionBitFields && layout.headerSize == kInfoHeaderSize;
    const std::uint64_t tableStart = layout.headerSize + (masksAfterHeader ? 12 : 0);
    const std::uint64_t tableEntries = bpp <= 8 ? plan.colourCount : layout.coloursUsed;
    const std::uint64_t pixelStart = tableStart + tableEntries * entrySize;
    if (pixelStart > block.size())
    {
        error = "the colour masks or colour table run past the end of the file";
        return false;
    }

    // A pixel of up to 8 bits names at most 256 entries, and a larger table is no palette.
    const std::uint64_t kept = std::min<std::uint64_t>(tableEntries, 256);
    plan.table.reserve(kept);
    for (std::uint64_t i = 0; i < kept; ++i)
    {
        const std::uint8_t* e = block.data() + tableStart + i * entrySize;
        plan.table.push_back(Rgb(e[2], e[1], e[0]));
    }

    if (bpp == 16 || bpp == 32)
    {
        std::array<std::uint32_t, 3> masks{};
        if (layout.compression == kCompressionBitFields)
        {
            // After a 40-byte header or inside a larger one; in both cases below pixelStart.
            const std::uint8_t* m = block.data() + kInfoHeaderSize;
            masks = {U32(m), U32(m + 4), U32(m + 8)};
        }
        else if (bpp == 16)
        {
            masks = {0x7C00, 0x03E0, 0x001F};
        }
        else
        {
            masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
        }
        if (!MakeChannels(masks, bpp, plan.channels, error))
            return false;
    }

    plan.data = block.subspan(static_cast<std::size_t>(pixelStart));
    if (layout.compression != kCompressionRle8 && layout.compression != kCompressionRle4)
    {
        // Rows are padded to 4 bytes. The last row need not carry its padding.
        const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
        const std::uint64_t bits = static_cast<std::uint64_t>(bpp);
        const std::uint64_t rowBytes = (width * bits + 7) / 8;
        const std::uint64_t stride = (width * bits + 31) / 32 * 4;
        if (stride * (layout.rows - 1) + rowBytes > plan.data.size())
        {
            error = "the pixel data is cut off";
            return false;
        }
    }
    return true;
}

} // namespace

std::string BitmapProblem(std::span<const std::uint8_t> file, std::uint64_t maxPixels)
{
    Plan plan;
    std::string error;
    return MakePlan(file, maxPixels, plan, error) ? std::string() : error;
}

BitmapDecodeResult DecodeBitmap(std::span<const std::uint8_t> file, std::uint64_t maxPixels)
{
    Plan plan;
    std::string error;
    if (!MakePlan(file, maxPixels, plan, error))
        return Refuse(error);
    const Layout& layout = plan.layout;
    const int bpp = layout.bitsPerPixel;
    const std::vector<std::uint32_t>& table = plan.table;
    const std::array<Channel, 3>& channels = plan.channels;
    const std::span<const std::uint8_t> data = plan.data;
    const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
    const std::uint64_t rows = layout.rows;
    BitmapDecodeResult result;
    DecodedBitmap& bitmap = result.bitmap;
    bitmap.width = layout.width;
    bitmap.height = layout.height;

    if (layout.compression == kCompressionRle8 || layout.compression == kCompressionRle4)
    {
        bitmap.pixels.assign(width * rows, kOpaque);
        DecodeRle(data, layout, table, bitmap.pixels);
    }
    else
    {
        const std::uint64_t stride = (width * static_cast<std::uint64_t>(bpp) + 31) / 32 * 4;
        bitmap.pixels.resize(width * rows);
        // One loop for each depth, so that the loop over a row has no branch
        // on the depth inside it.
        auto eachPixel = [&](auto colourAt)
        {
            for (std::uint64_t r = 0; r < rows; ++r)
            {
                const std::uint8_t* src = data.data() + r * stride;
                std::uint32_t* dst = bitmap.pixels.data() + (layout.topDown ? r : rows - 1 - r) * width;
                for (std::uint64_t x = 0; x < width; ++x)
                    dst[x] = colourAt(src, x);
            }
        };
        switch (bpp)
        {
        case 1:
            eachPixel([&](const std::uint8_t* src, std::uint64_t x)
                      { return PaletteIndexColour(table, (src[x / 8] >> (7 - x % 8)) & 1); });
            break;
        case 4:
            eachPixel(
                [&](const std::uint8_t* src, std::uint64_t x)
                { return PaletteIndexColour(table, x % 2 == 0 ? src[x / 2] >> 4 : src[x / 2] & 0x0F); });
            break;
        case 8:
            eachPixel([&](const std::uint8_t* src, std::uint64_t x)
                      { return PaletteIndexColour(table, src[x]); });
            break;
        case 16:
            eachPixel(
                [&](const std::uint8_t* src, std::uint64_t x)
                {
                    const std::uint32_t p = U16(src + 2 * x);
                    return Rgb(channels[0].Extract(p), channels[1].Extract(p), channels[2].Extract(p));
                });
            break;
        case 24:
            eachPixel([](const std::uint8_t* src, std::uint64_t x)
                      { return Rgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); });
            break;
        default:
            eachPixel(
                [&](const std::uint8_t* src, std::uint64_t x)
                {
                    const std::uint32_t p = U32(src + 4 * x);
                    return Rgb(channels[0].Extract(p), channels[1].Extract(p), channels[2].Extract(p));
                });
            break;
        }
    }

    if (plan.colourCount <= 256)
        bitmap.palette = table;
    result.ok = true;
    return result;
}

} // namespace platform
