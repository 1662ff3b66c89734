#include "platform/gui/MailPicture.h"

#include "platform/gui/BitmapFile.h"
#include "platform/gui/LetterPicture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace platform
{

std::string SymbolPng(const QString& path)
{
    QImage bitmap;
    std::int32_t height = 0;
    std::int32_t width = 0;
    if (!LoadBitmapFile(path, bitmap, nullptr, height, width) || bitmap.isNull())
        return {};
    // Black is the symbols' see-through colour; a palette keeps the file small.
    QImage picture = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QImage mask = picture.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskOutColor);
    picture.setAlphaChannel(mask);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG", 0))
        return {};
    return png.toStdString();
}

QImage SymbolPictureOfPng(std::string_view png)
{
    static constexpr int kSymbolSide = 100;
    const QImage decoded = DecodeLetterPicture(png, QSize(kSymbolSide, kSymbolSide));
    if (decoded.isNull())
        return QImage();
    QImage picture(kSymbolSide, kSymbolSide, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.drawImage((kSymbolSide - decoded.width()) / 2, (kSymbolSide - decoded.height()) / 2, decoded);
    return picture;
}

} // namespace platform
