#include "platform/gui/LetterPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>

namespace platform
{

namespace
{

constexpr std::string_view kJpegStart("\xFF\xD8\xFF", 3);
constexpr std::string_view kJpegEnd("\xFF\xD9", 2);
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);
// A PNG ends with its IEND chunk: the type and the chunk's fixed check value.
constexpr std::string_view kPngEnd("IEND\xAE\x42\x60\x82", 8);
constexpr std::string_view kGif87("GIF87a");
constexpr std::string_view kGif89("GIF89a");

bool StartsWith(std::string_view bytes, std::string_view start)
{
    return bytes.substr(0, start.size()) == start;
}

// Some senders pad a file after its end marker; a little padding is allowed.
bool EndsNear(std::string_view bytes, std::string_view end)
{
    constexpr std::size_t kPadding = 64;
    const std::size_t from = bytes.size() > kPadding + end.size() ? bytes.size() - kPadding - end.size() : 0;
    return bytes.find(end, from) != std::string_view::npos;
}

} // namespace

std::optional<QSize> LetterPictureDecodeSize(QSize declared, bool quarterTurn, QSize box,
                                             const CLetterPictureLimits& limits)
{
    if (declared.width() <= 0 || declared.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return std::nullopt;
    const auto width = static_cast<std::uint64_t>(declared.width());
    const auto height = static_cast<std::uint64_t>(declared.height());
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
        return std::nullopt;
    // Fitted as shown, then turned back to the stored orientation the decoder works in.
    const QSize shown = quarterTurn ? declared.transposed() : declared;
    QSize fitted = shown.width() <= box.width() && shown.height() <= box.height()
                       ? shown
                       : shown.scaled(box, Qt::KeepAspectRatio);
    fitted = fitted.expandedTo(QSize(1, 1));
    return quarterTurn ? fitted.transposed() : fitted;
}

bool IsWholeLetterPicture(std::string_view bytes)
{
    if (StartsWith(bytes, kJpegStart))
        return EndsNear(bytes, kJpegEnd);
    if (StartsWith(bytes, kPngSignature))
        return EndsNear(bytes, kPngEnd);
    return StartsWith(bytes, kGif87) || StartsWith(bytes, kGif89);
}

QImage DecodeLetterPicture(std::string_view bytes, QSize box, const CLetterPictureLimits& limits)
{
    if (bytes.size() > limits.maxFileBytes || !IsWholeLetterPicture(bytes))
        return QImage();
    // The bytes are only read while this function runs.
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png" && format != "gif")
        return QImage();
    reader.setAllocationLimit(limits.maxDecodeMegabytes);
    reader.setAutoTransform(true);
    const bool quarterTurn = (reader.transformation() & QImageIOHandler::TransformationRotate90) != 0;
    const auto decodeSize = LetterPictureDecodeSize(reader.size(), quarterTurn, box, limits);
    if (!decodeSize)
        return QImage();
    reader.setScaledSize(*decodeSize);
    QImage picture;
    if (!reader.read(&picture))
        return QImage();
    // A decoder that ignored the asked size is held to the box all the same.
    const QSize shown = quarterTurn ? decodeSize->transposed() : *decodeSize;
    if (picture.size() != shown)
        picture = picture.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace platform
