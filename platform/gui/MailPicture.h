#pragma once
// Symbol pictures as they travel in a picture mail: PNG files, with the
// symbol's black background made transparent as on the screens.

#include <QImage>
#include <QString>

#include <string>
#include <string_view>

namespace platform
{

// The PNG of the bitmap file at `path`; empty when the file cannot be read.
std::string SymbolPng(const QString& path);

// The other way: a symbol's PNG as a letter brought it, as a symbol picture
// of the loader's size, its see-through parts black again; null for bytes
// that are no whole PNG, JPEG or GIF within the letter picture limits.
QImage SymbolPictureOfPng(std::string_view png);

} // namespace platform
