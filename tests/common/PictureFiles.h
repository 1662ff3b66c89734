#pragma once
// Real picture files for tests, made on the spot: JPEG and PNG written by Qt
// (a JPEG with an EXIF orientation put in), a GIF of two frames, and the
// hostile shapes a letter may bring.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace picturefiles
{

inline QByteArray BigEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A picture whose left half is `left` and right half `right`, so a turn shows.
inline QImage TwoHalves(int width, int height, QColor left = Qt::red, QColor right = Qt::blue)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    return image;
}

inline QByteArray Saved(const QImage& image, const char* format, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A JPEG with an EXIF orientation (1 to 8; 0 for none) right after its start.
inline QByteArray Jpeg(const QImage& image, int orientation = 0, int quality = 90)
{
    QByteArray jpeg = Saved(image, "JPEG", quality);
    if (orientation == 0)
        return jpeg;
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    tiff += BigEndian(1, 2) + BigEndian(0x0112, 2) + BigEndian(3, 2) + BigEndian(1, 4) +
            BigEndian(quint32(orientation), 2) + BigEndian(0, 2) + BigEndian(0, 4);
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    jpeg.insert(2, QByteArray("\xFF\xE1", 2) + BigEndian(quint32(app1.size() + 2), 2) + app1);
    return jpeg;
}

inline QByteArray Png(const QImage& image)
{
    return Saved(image, "PNG");
}

// A real PNG whose header claims another size (its check sum is not mended).
inline QByteArray LyingPng(quint32 width, quint32 height)
{
    QByteArray png = Png(TwoHalves(8, 8));
    png.replace(16, 8, BigEndian(width, 4) + BigEndian(height, 4));
    return png;
}

// A decompression bomb: a few kilobytes that claim a 20,000 x 20,000 grey
// picture of zeros, whole with its end chunk.
inline QByteArray BombPng()
{
    const quint32 side = 20000;
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    const auto chunk = [&png](const QByteArray& type, const QByteArray& data)
    {
        png += BigEndian(quint32(data.size()), 4) + type + data;
        QByteArray crcInput = type + data;
        quint32 crc = 0xFFFFFFFF;
        for (const char c : crcInput)
        {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
        }
        png += BigEndian(crc ^ 0xFFFFFFFF, 4);
    };
    chunk("IHDR", BigEndian(side, 4) + BigEndian(side, 4) + QByteArray("\x08\x00\0\0\0", 5));
    // zlib's stream without Qt's four-byte length in front; a few rows are enough.
    chunk("IDAT", qCompress(QByteArray(int(side + 1) * 200, '\0'), 9).mid(4));
    chunk("IEND", QByteArray());
    return png;
}

// A GIF of `width` x `height` with two frames: the first all `first`, the
// second all `second`. Written with a clear code before every pixel, so each
// code is three bits and no table is built.
inline QByteArray TwoFrameGif(int width, int height, QColor first = Qt::green, QColor second = Qt::magenta)
{
    QByteArray gif("GIF89a");
    const auto word = [&gif](int value)
    {
        gif += char(value & 0xFF);
        gif += char((value >> 8) & 0xFF);
    };
    word(width);
    word(height);
    gif += char(0xF1); // a global table of four colours
    gif += char(0);
    gif += char(0);
    for (const QColor& colour : {first, second, QColor(Qt::black), QColor(Qt::white)})
    {
        gif += char(colour.red());
        gif += char(colour.green());
        gif += char(colour.blue());
    }
    gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19); // loop
    for (int frame = 0; frame < 2; ++frame)
    {
        gif += QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8); // a tenth of a second each
        gif += ',';
        word(0);
        word(0);
        word(width);
        word(height);
        gif += char(0);
        gif += char(2); // the smallest code size: codes of three bits
        QByteArray codes;
        quint32 bits = 0;
        int count = 0;
        const auto put = [&](quint32 code)
        {
            bits |= code << count;
            count += 3;
            while (count >= 8)
            {
                codes += char(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        };
        for (int i = 0; i < width * height; ++i)
        {
            put(4); // clear
            put(quint32(frame));
        }
        put(5); // end
        if (count > 0)
            codes += char(bits & 0xFF);
        for (int at = 0; at < codes.size(); at += 255)
        {
            const QByteArray block = codes.mid(at, 255);
            gif += char(block.size());
            gif += block;
        }
        gif += char(0);
    }
    gif += ';';
    return gif;
}

} // namespace picturefiles
