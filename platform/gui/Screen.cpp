#include "platform/gui/Screen.h"

#include <QMetaObject>

namespace platform
{

void CScreen::PostProgress(int code)
{
    QMetaObject::invokeMethod(
        this, [this, code] { OnProgress(code); }, Qt::QueuedConnection);
}

} // namespace platform
