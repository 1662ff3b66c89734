#include "shell/ScreenPainting.h"

#include "shell/Colours.h"

#include <QPainter>

void PaintScreenBackground(QWidget& screen, const QWidget* framedList)
{
    QPainter painter(&screen);
    painter.fillRect(screen.rect(), kScreenBlue);
    if (framedList == nullptr)
        return;
    painter.setPen(kFrameBlue);
    QRect frame = framedList->geometry();
    for (int i = 0; i < 4; ++i)
    {
        frame.adjust(-1, -1, 1, 1);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}
