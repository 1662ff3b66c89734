#include "platform/gui/Fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

namespace platform
{

namespace
{

// Registers every font file in `fontFolder`; the first family found, or "".
QString RegisterFonts(const QString& fontFolder)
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
    return family;
}

bool MapKidsTo(const QString& family)
{
    if (family.isEmpty())
        return false;
    QFont::insertSubstitution(QStringLiteral("Kids"), family);
    return true;
}

} // namespace

bool InstallKidsFont(const QString& fontFolder)
{
    return MapKidsTo(RegisterFonts(fontFolder));
}

QString KidsFamily()
{
    return QFont::substitute(QStringLiteral("Kids"));
}

CFontPreload::CFontPreload() : m_thread([] { FcInit(); }) {}

CFontPreload::~CFontPreload()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CFontPreload::LoadFonts(const QString& fontFolder)
{
    // The same thread's work goes on: after the configuration, the fonts.
    m_thread = std::thread(
        [this, configuration = std::move(m_thread), fontFolder]() mutable
        {
            if (configuration.joinable())
                configuration.join();
            m_kidsFamily = RegisterFonts(fontFolder);
            // Fills the font database (every family the system has), which the
            // first font asked for would otherwise do on the window thread.
            QFontDatabase::families();
        });
}

bool CFontPreload::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_bWaited)
        return !m_kidsFamily.isEmpty();
    m_bWaited = true;
    return MapKidsTo(m_kidsFamily);
}

} // namespace platform
