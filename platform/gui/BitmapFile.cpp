#include "platform/gui/BitmapFile.h"

#include "platform/ProgramFolders.h"
#include "platform/gui/BitmapDecoder.h"
#include "platform/gui/Text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace platform
{

namespace
{

// Far more than the largest picture the decoder accepts plus its colour table.
constexpr qint64 kMaxFileSize = qint64{512} << 20;

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The decoded pixels as an opaque RGB32 picture; null when there is no memory for it.
QImage ToImage(const DecodedBitmap& picture)
{
    QImage image(picture.width, picture.Rows(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y),
                    picture.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width),
                    rowBytes);
    return image;
}

} // namespace

QImage DecodeBitmapImage(std::span<const std::uint8_t> bytes)
{
    const BitmapDecodeResult decoded = DecodeBitmap(bytes);
    return decoded.ok ? ToImage(decoded.bitmap) : QImage();
}

namespace
{

// The whole of the ".bmp" file `name` in `bytes`; false with `error` set when
// it cannot be read, or is plainly no picture.
bool ReadBitmapBytes(const QString& name, std::vector<std::uint8_t>& bytes, QString* error)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("cannot open \"%1\": %2").arg(name, file.errorString()));
    if (file.isSequential())
        return Fail(error, QStringLiteral("\"%1\" is not a plain file").arg(name));
    const qint64 size = file.size();
    if (size > kMaxFileSize)
        return Fail(error, QStringLiteral("\"%1\" is too large for a picture").arg(name));

    // The file header first, so that a file of another kind is neither held nor read whole.
    std::uint8_t head[14] = {};
    const qint64 got = file.read(reinterpret_cast<char*>(head), sizeof head);
    if (got < qint64{sizeof head} || head[0] != 'B' || head[1] != 'M')
    {
        const BitmapDecodeResult refused =
            DecodeBitmap({head, static_cast<std::size_t>(std::max<qint64>(got, 0))});
        return Fail(error, QStringLiteral("\"%1\": %2").arg(name, QString::fromStdString(refused.error)));
    }
    try
    {
        bytes.resize(static_cast<std::size_t>(size));
    }
    catch (const std::bad_alloc&)
    {
        return Fail(error, QStringLiteral("no memory to read \"%1\"").arg(name));
    }
    std::memcpy(bytes.data(), head, sizeof head);
    const qint64 rest = size - qint64{sizeof head};
    if (rest > 0 && file.read(reinterpret_cast<char*>(bytes.data()) + sizeof head, rest) != rest)
        return Fail(error, QStringLiteral("\"%1\": the file could not be read to its end").arg(name));
    return true;
}

} // namespace

bool CanLoadBitmapFile(const QString& path)
{
    std::vector<std::uint8_t> bytes;
    return ReadBitmapBytes(path, bytes, nullptr) && BitmapProblem(bytes).empty();
}

bool LoadBitmapFile(const QString& path, QImage& bitmap, QList<QRgb>* palette, std::int32_t& height,
                    std::int32_t& width, QString* error)
{
    // The shipped folder is empty until the run's folders are decided: the
    // working directory then, as before.
    const QString name =
        path.isEmpty() ? FromFilePath(RunFolders().shipped) + QStringLiteral("unknown.bmp") : path;
    std::vector<std::uint8_t> bytes;
    if (!ReadBitmapBytes(name, bytes, error))
        return false;

    const BitmapDecodeResult decoded = DecodeBitmap(bytes);
    if (!decoded.ok)
        return Fail(error, QStringLiteral("\"%1\": %2").arg(name, QString::fromStdString(decoded.error)));

    const DecodedBitmap& picture = decoded.bitmap;
    QImage image = ToImage(picture);
    if (image.isNull())
        return Fail(error, QStringLiteral("no memory for the picture in \"%1\"").arg(name));
    bitmap = std::move(image);
    height = picture.height;
    width = picture.width;
    if (palette)
        *palette = QList<QRgb>(picture.palette.begin(), picture.palette.end());
    return true;
}

bool LoadBitmapFileOrUnknown(const QString& path, QImage& bitmap, std::int32_t& height, std::int32_t& width)
{
    return LoadBitmapFile(path, bitmap, nullptr, height, width) ||
           (!path.isEmpty() && QFileInfo(path).exists() &&
            LoadBitmapFile(QString(), bitmap, nullptr, height, width));
}

} // namespace platform
