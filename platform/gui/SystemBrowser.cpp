#include "platform/gui/SystemBrowser.h"

#include <QProcess>

namespace platform
{
namespace
{

BrowserOpener& Opener()
{
    static BrowserOpener opener;
    return opener;
}

} // namespace

bool OpenInBrowser(const QString& url)
{
    if (Opener())
        return Opener()(url);
    // Detached: the browser outlives the dialog, and the program never waits for it.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

BrowserOpenerOverride::BrowserOpenerOverride(BrowserOpener opener) : m_before(std::move(Opener()))
{
    Opener() = std::move(opener);
}

BrowserOpenerOverride::~BrowserOpenerOverride()
{
    Opener() = std::move(m_before);
}

} // namespace platform
