#pragma once
// Symbol pictures as they travel in a picture mail: PNG files, with the
// symbol's black background made transparent as on the screens.

#include <QString>

#include <string>

namespace platform
{

// The PNG of the bitmap file at `path`; empty when the file cannot be read.
std::string SymbolPng(const QString& path);

} // namespace platform
