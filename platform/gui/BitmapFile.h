#pragma once
// LoadBitmapFile: the one routine with which the program turns a ".bmp" file
// into a picture it can draw.

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <span>

namespace platform
{

// Loads the ".bmp" file at `path`; an empty path means "unknown.bmp" among the
// shipped files (RunFolders in platform/ProgramFolders.h), or in the working
// directory before they are known. On success fills `bitmap` (opaque RGB32, upright), `height`
// and `width` as stored in the file (a negative height marks top-down rows), and,
// when `palette` is given, the colour table if the picture has 256 colours or fewer
// (else an empty list). Returns false for a file that cannot be opened, read or
// decoded, and then leaves every output untouched; `error`, when given, says why.
bool LoadBitmapFile(const QString& path, QImage& bitmap, QList<QRgb>* palette, std::int32_t& height,
                    std::int32_t& width, QString* error = nullptr);

// Whether LoadBitmapFile would load the file at `path` (which must not be
// empty): the same reading and checks, without decoding its pixels.
bool CanLoadBitmapFile(const QString& path);

// As LoadBitmapFile, for a person's picture: a file that is there but cannot
// be drawn (not a picture, damaged, a text file copied in under its name)
// gives the unknown picture, as an empty path does, rather than none. A file
// that is not there gives none, as with LoadBitmapFile.
bool LoadBitmapFileOrUnknown(const QString& path, QImage& bitmap, std::int32_t& height, std::int32_t& width);

// The bytes of a whole ".bmp" file as an opaque RGB32 picture, upright; a null
// picture when they are not one the decoder accepts.
QImage DecodeBitmapImage(std::span<const std::uint8_t> bytes);

} // namespace platform
