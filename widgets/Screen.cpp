/*
 * Posts progress codes as queued calls, dropped if the screen is destroyed first.
 */
#include "widgets/Screen.h"

#include <QMetaObject>

void CScreen::PostProgress(int code)
{
    QMetaObject::invokeMethod(
        this, [this, code] { OnProgress(code); }, Qt::QueuedConnection);
}
