#include "platform/gui/Fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace platform
{

bool InstallKidsFont(const QString& fontFolder)
{
    QString family;
    const QDir folder(fontFolder);
    for (const QString& name : folder.entryList({"*.ttf", "*.otf"}, QDir::Files, QDir::Name))
    {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(name));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    if (family.isEmpty())
        return false;
    QFont::insertSubstitution(QStringLiteral("Kids"), family);
    return true;
}

} // namespace platform
