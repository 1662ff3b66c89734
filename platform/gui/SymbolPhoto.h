#pragma once
// A photo or drawing an adult makes a symbol of: read the right way up, and
// the square the adult chose turned into a symbol picture like the shipped
// ones (100 x 100, 24 bits, black the see-through colour).

#include <QImage>
#include <QRect>
#include <QString>

namespace platform
{

// The side of a symbol picture.
inline constexpr int kSymbolPictureSide = 100;
// The photo is read at most this large on its longer side: room enough to
// choose a square from, and a 40-megapixel photo is never held whole.
inline constexpr int kSymbolPhotoSide = 1200;

// The picture of a JPEG, PNG or BMP file, EXIF orientation applied, fitted
// within kSymbolPhotoSide; null when the file is none of these, broken, or
// beyond the letter picture limits (LetterPicture.h).
QImage ReadSymbolPhoto(const QString& path);

// The symbol picture of `square` (in `photo`'s pixels). The photo's own
// black is lifted a shade, so that no part of it turns see-through.
QImage MakeSymbolPicture(const QImage& photo, const QRect& square);

// The symbol picture as the lists show it: black left out, on white.
QImage ShownSymbolPicture(const QImage& symbol);

// Writes the symbol picture as a 24-bit bitmap, all or nothing; false when
// it could not be written.
bool SaveSymbolPicture(const QImage& symbol, const QString& path);

} // namespace platform
