#include "platform/gui/ResourceBitmap.h"

#include "platform/gui/BitmapFile.h"
#include "platform/gui/PixelFile.h"

#include <QByteArray>
#include <QResource>
#include <QString>

#include <cstdint>
#include <cstring>

namespace platform
{

namespace
{

std::span<const std::uint8_t> Bytes(const QResource& resource)
{
    return {resource.data(), static_cast<std::size_t>(resource.size())};
}

} // namespace

QImage LoadResourceBitmap(int id)
{
    if (id <= 0)
        return {};
    // The program's bitmaps were decoded when it was built: the picture is
    // the embedded pixels themselves, read where they lie, never written.
    const QResource pixels(QStringLiteral(":/bitmaps/%1.pixels").arg(id));
    if (pixels.isValid() && pixels.compressionAlgorithm() == QResource::NoCompression)
    {
        if (const std::optional<PixelFileView> view = ReadPixelFile(Bytes(pixels)))
        {
            const int width = static_cast<int>(view->width);
            const int height = static_cast<int>(view->height);
            const qsizetype rowBytes = qsizetype{width} * 4;
            // Qt takes 32-bit pixels in place only from an aligned address.
            if (reinterpret_cast<std::uintptr_t>(view->pixels) % alignof(std::uint32_t) == 0)
                return QImage(view->pixels, width, height, rowBytes, QImage::Format_RGB32);
            QImage copy(width, height, QImage::Format_RGB32);
            for (int y = 0; y < height && !copy.isNull(); ++y)
                std::memcpy(copy.scanLine(y), view->pixels + y * rowBytes,
                            static_cast<std::size_t>(rowBytes));
            return copy;
        }
    }
    // Other embedded bitmaps (the tests' own) are decoded here, by the
    // program's bitmap reader.
    const QResource resource(QStringLiteral(":/bitmaps/%1.bmp").arg(id));
    if (!resource.isValid())
        return {};
    const QByteArray bytes = resource.uncompressedData();
    return DecodeBitmapImage(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
}

} // namespace platform
