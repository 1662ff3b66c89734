#include "platform/gui/Text.h"

#include "platform/Windows1252.h"

#include <QFile>

namespace platform
{

QString FromCp1252(const std::string& text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text)
        out += QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

std::string ToCp1252(const QString& text)
{
    return Utf8ToCp1252(text.toStdString());
}

QString FromFilePath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToFilePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace platform
