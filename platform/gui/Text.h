#pragma once
// Stored text is Windows-1252 bytes; Qt shows and edits QString. These convert
// where text meets a widget. File system paths are a different matter: they
// are held in the system's own encoding (UTF-8) and never pass through
// Windows-1252, so that a folder such as "bjørn" opens.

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
