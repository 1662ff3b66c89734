// Build step: turns the program's embedded ".bmp" pictures into the form the
// screens take as they are (platform/gui/PixelFile.h), with the program's own
// bitmap decoder, so that the pixels are exactly those the decoder gives.
//
//     vimlo-bitmap-pixels IN.bmp OUT.pixels

#include "platform/gui/BitmapDecoder.h"
#include "platform/gui/PixelFile.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: vimlo-bitmap-pixels IN.bmp OUT.pixels\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
    {
        std::fprintf(stderr, "vimlo-bitmap-pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    const platform::BitmapDecodeResult decoded = platform::DecodeBitmap(file);
    if (!decoded.ok)
    {
        std::fprintf(stderr, "vimlo-bitmap-pixels: %s: %s\n", argv[1], decoded.error.c_str());
        return 1;
    }
    const platform::DecodedBitmap& bitmap = decoded.bitmap;
    const std::uint32_t sizes[3] = {static_cast<std::uint32_t>(bitmap.width),
                                    static_cast<std::uint32_t>(bitmap.Rows()), 0};
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(platform::kPixelFileMagic, sizeof platform::kPixelFileMagic);
    out.write(reinterpret_cast<const char*>(sizes), sizeof sizes);
    out.write(reinterpret_cast<const char*>(bitmap.pixels.data()),
              static_cast<std::streamsize>(bitmap.pixels.size() * sizeof(std::uint32_t)));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "vimlo-bitmap-pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
