#include "platform/gui/SymbolPhoto.h"

#include "platform/gui/BitmapFile.h"
#include "platform/gui/LetterPicture.h"

#include <QFile>
#include <QPainter>
#include <QSaveFile>

namespace platform
{

namespace
{

// The darkest colour a symbol's own pixels keep; pure black is see-through.
constexpr QRgb kDarkest = qRgb(1, 1, 1);

QImage FittedBitmap(const QString& path)
{
    QImage bitmap;
    std::int32_t height = 0;
    std::int32_t width = 0;
    if (!LoadBitmapFile(path, bitmap, nullptr, height, width) || bitmap.isNull())
        return QImage();
    if (bitmap.width() > kSymbolPhotoSide || bitmap.height() > kSymbolPhotoSide)
        bitmap =
            bitmap.scaled(kSymbolPhotoSide, kSymbolPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return bitmap;
}

} // namespace

QImage ReadSymbolPhoto(const QString& path)
{
    QFile file(path);
    const CLetterPictureLimits limits;
    if (!file.open(QIODevice::ReadOnly) || static_cast<std::uint64_t>(file.size()) > limits.maxFileBytes)
        return QImage();
    const QByteArray head = file.peek(2);
    if (head == "BM")
        return FittedBitmap(path);
    const QByteArray bytes = file.readAll();
    // GIF is read for letters, not offered here: a drawing comes as PNG.
    if (bytes.startsWith("GIF"))
        return QImage();
    return DecodeLetterPicture(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                               QSize(kSymbolPhotoSide, kSymbolPhotoSide), limits);
}

QImage MakeSymbolPicture(const QImage& photo, const QRect& square)
{
    QImage picture(kSymbolPictureSide, kSymbolPictureSide, QImage::Format_RGB32);
    // A drawing's see-through parts become white, as on the page it was drawn on.
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture.rect(), photo, square);
    }
    for (int y = 0; y < picture.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] & RGB_MASK) == 0)
                line[x] = kDarkest;
    }
    return picture;
}

QImage ShownSymbolPicture(const QImage& symbol)
{
    QImage shown = symbol.convertToFormat(QImage::Format_ARGB32);
    shown.setAlphaChannel(shown.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskOutColor));
    QImage onWhite(shown.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, shown);
    return onWhite;
}

bool SaveSymbolPicture(const QImage& symbol, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           symbol.convertToFormat(QImage::Format_RGB888).save(&file, "BMP") && file.commit();
}

} // namespace platform
