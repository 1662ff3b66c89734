#include "platform/gui/Fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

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

CFontConfigPreload::CFontConfigPreload()
    : m_thread([] { FcInit(); })
{
}

CFontConfigPreload::~CFontConfigPreload()
{
    Wait();
}

void CFontConfigPreload::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform
