#pragma once
// Which picture the main window's step header shows in a step, found as a
// user sees it: the shown label named "stepN", its pixels compared with the
// program's own pictures.

#include "platform/gui/ResourceBitmap.h"
#include "resources/ResourceIds.h"

#include <QLabel>
#include <QWidget>
#include <initializer_list>

// The id of the step picture that step `step` (1 to 4) shows, or 0.
inline int ShownStepPicture(const QWidget& window, int step)
{
    using namespace vimlo::res;
    const std::initializer_list<int> candidates = {
        kStep1Grey,          kStep1Colour,      kStep2Grey,          kStep2Colour, kStep3WritingGrey,
        kStep3WritingColour, kStep3ReadingGrey, kStep3ReadingColour, kStep4Grey,   kStep4Colour};
    for (const QLabel* label : window.findChildren<QLabel*>(QStringLiteral("step%1").arg(step)))
    {
        if (!label->isVisibleTo(label->parentWidget()))
            continue;
        const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        for (int id : candidates)
        {
            if (platform::LoadResourceBitmap(id).convertToFormat(QImage::Format_RGB32) == shown)
                return id;
        }
    }
    return 0;
}
