#pragma once
// Stored text is Windows-1252 bytes; Qt shows and edits QString. These convert
// where text meets a widget.

#include <QString>
#include <string>

namespace platform
{

QString FromCp1252(const std::string& text);
// Characters with no Windows-1252 byte become '?'.
std::string ToCp1252(const QString& text);

// A path as the file system names it, to and from Qt's text.
QString FromFilePath(const std::string& path);
std::string ToFilePath(const QString& path);

} // namespace platform
