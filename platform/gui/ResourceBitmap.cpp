#include "platform/gui/ResourceBitmap.h"

#include "platform/gui/BitmapFile.h"

#include <QByteArray>
#include <QResource>

#include <QString>

namespace platform
{

QImage LoadResourceBitmap(int id)
{
    if (id <= 0)
        return {};
    // Decoded by the program's own bitmap reader, several times faster than
    // Qt's for the 24-bit pictures most of these are.
    const QResource resource(QStringLiteral(":/bitmaps/%1.bmp").arg(id));
    if (!resource.isValid())
        return {};
    const QByteArray bytes = resource.uncompressedData();
    return DecodeBitmapImage({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())});
}

} // namespace platform
