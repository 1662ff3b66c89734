#include "shell/StepHeader.h"

#include "platform/gui/ResourceBitmap.h"
#include "shell/DialogUnits.h"

namespace
{

QLabel* MakePicture(QWidget* parent, int bitmap, QRect rect)
{
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(platform::LoadResourceBitmap(bitmap)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A picture control takes its bitmap's size, whatever the layout says.
    label->setGeometry(
        QRect(rect.topLeft(), label->pixmap().isNull() ? rect.size() : label->pixmap().size()));
    label->hide();
    return label;
}

} // namespace

CStepHeader::CStepHeader(QWidget* parent)
{
    const auto add = [&](int step, int bitmap, int x, int y, int width, int height)
    {
        m_steps[static_cast<std::size_t>(step)].push_back(
            Picture{bitmap, MakePicture(parent, bitmap, DialogRect(x, y, width, height))});
    };
    add(0, 291, 8, 7, 95, 87);
    add(0, 289, 8, 7, 95, 87);
    add(1, 280, 198, 7, 95, 83);
    add(1, 279, 197, 7, 95, 83);
    add(2, 281, 388, 7, 95, 83);
    add(2, 282, 388, 7, 95, 87);
    add(2, 283, 388, 7, 95, 83);
    add(2, 284, 388, 7, 95, 83);
    add(3, 285, 573, 7, 95, 83);
    add(3, 286, 574, 7, 95, 87);
    // The arrows between the steps never change.
    for (int x : {135, 325, 517})
        MakePicture(parent, 288, DialogRect(x, 38, 20, 19))->show();
}

void CStepHeader::Show(int index, bool readingPath)
{
    // Which picture of each step's list shows at this index.
    const int step3 = readingPath ? (index == 4 ? 3 : 2) : (index == 2 ? 1 : 0);
    const std::array<int, 4> shown = {index == 0 ? 1 : 0, index == 1 ? 1 : 0, step3,
                                      (index == 3 || index == 5) ? 1 : 0};
    for (std::size_t step = 0; step < m_steps.size(); ++step)
    {
        for (std::size_t i = 0; i < m_steps[step].size(); ++i)
            m_steps[step][i].label->setVisible(static_cast<int>(i) == shown[step]);
    }
}

int CStepHeader::ShownBitmap(int step) const
{
    for (const Picture& picture : m_steps.at(static_cast<std::size_t>(step - 1)))
    {
        if (picture.label->isVisibleTo(picture.label->parentWidget()))
            return picture.bitmap;
    }
    return 0;
}
