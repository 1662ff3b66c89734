#include "platform/gui/ResourceBitmap.h"

#include <QString>

namespace platform
{

QImage LoadResourceBitmap(int id)
{
    if (id <= 0)
        return {};
    return QImage(QStringLiteral(":/bitmaps/%1.bmp").arg(id));
}

} // namespace platform
