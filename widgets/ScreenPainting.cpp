/*
 * Fills the screen, then rings each non-null list with one-pixel outlines growing outward.
 */
#include "widgets/ScreenPainting.h"

#include "widgets/Colours.h"

#include <QPainter>

void PaintScreenBackground(QWidget& screen, std::initializer_list<const QWidget*> framedLists)
{
    QPainter painter(&screen);
    painter.fillRect(screen.rect(), kScreenBlue);
    painter.setPen(kFrameBlue);
    for (const QWidget* list : framedLists)
    {
        if (list == nullptr)
            continue;
        QRect frame = list->geometry();
        for (int i = 0; i < 4; ++i)
        {
            frame.adjust(-1, -1, 1, 1);
            // The pen's outline covers one pixel more than the size given, so a 102-pixel frame is
            // passed as 101.
            painter.drawRect(frame.adjusted(0, 0, -1, -1));
        }
    }
}
