#include "model/PictureSize.h"

namespace
{

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i > 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

std::optional<CPictureSize> Checked(std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        static_cast<std::uint64_t>(width) * height > kMaxPicturePixels)
        return std::nullopt;
    return CPictureSize{width, height};
}

std::optional<CPictureSize> PngSize(std::string_view bytes)
{
    // The signature, then the IHDR chunk: length, "IHDR", width, height.
    if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0 ||
        bytes.rfind("IEND") == std::string_view::npos)
        return std::nullopt;
    return Checked(BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4));
}

std::optional<CPictureSize> GifSize(std::string_view bytes)
{
    // "GIF89a", then the logical screen's width and height.
    if (bytes.size() < 14)
        return std::nullopt;
    return Checked(LittleEndian(bytes, 6, 2), LittleEndian(bytes, 8, 2));
}

// The EXIF orientation in an APP1 segment's data, or 1 (upright).
std::uint32_t ExifOrientation(std::string_view data)
{
    if (data.size() < 14 || data.compare(0, 6, std::string_view("Exif\0\0", 6)) != 0)
        return 1;
    const std::string_view tiff = data.substr(6);
    const bool little = tiff.compare(0, 2, "II") == 0;
    if (!little && tiff.compare(0, 2, "MM") != 0)
        return 1;
    const auto number = [&](std::size_t at, std::size_t count)
    { return little ? LittleEndian(tiff, at, count) : BigEndian(tiff, at, count); };
    const std::uint32_t directory = number(4, 4);
    if (directory > tiff.size() || tiff.size() - directory < 2)
        return 1;
    const std::uint32_t entries = number(directory, 2);
    for (std::uint32_t i = 0; i < entries; ++i)
    {
        const std::size_t entry = directory + 2 + static_cast<std::size_t>(i) * 12;
        if (entry + 12 > tiff.size())
            return 1;
        if (number(entry, 2) == 0x0112)
            return number(entry + 8, 2);
    }
    return 1;
}

std::optional<CPictureSize> JpegSize(std::string_view bytes)
{
    std::uint32_t orientation = 1;
    std::size_t at = 2;
    while (at + 4 <= bytes.size())
    {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF)
            return std::nullopt;
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF)
        {
            ++at; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            at += 2;
            continue;
        }
        const std::size_t length = BigEndian(bytes, at + 2, 2);
        if (length < 2 || at + 2 + length > bytes.size())
            return std::nullopt;
        const std::string_view data = bytes.substr(at + 4, length - 2);
        if (marker == 0xE1 && orientation == 1)
            orientation = ExifOrientation(data);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            if (data.size() < 5)
                return std::nullopt;
            const std::uint32_t height = BigEndian(data, 1, 2);
            const std::uint32_t width = BigEndian(data, 3, 2);
            // A whole picture ends with its end marker after the scan.
            const std::size_t scan = bytes.find("\xFF\xDA", at);
            const std::size_t end = bytes.rfind("\xFF\xD9");
            if (scan == std::string_view::npos || end == std::string_view::npos || end < scan)
                return std::nullopt;
            const bool quarterTurn = orientation >= 5 && orientation <= 8;
            return quarterTurn ? Checked(height, width) : Checked(width, height);
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<CPictureSize> ReadPictureSize(std::string_view bytes)
{
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0)
        return PngSize(bytes);
    if (bytes.size() >= 6 && (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0))
        return GifSize(bytes);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0)
        return JpegSize(bytes);
    return std::nullopt;
}
