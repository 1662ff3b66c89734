#include "app/StepHeader.h"

#include "platform/gui/ResourceBitmap.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "widgets/DialogUnits.h"

namespace
{

// The picture's place and size come from the table of embedded pictures; the
// picture itself is read when the label is first shown, so a start reads only
// the four pictures it shows.
QLabel* MakePicture(QWidget* parent, int bitmap, QRect rect)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A picture control takes its bitmap's size, whatever the layout says.
    const vimlo::res::Picture* picture = vimlo::res::findBitmap(bitmap);
    label->setGeometry(QRect(rect.topLeft(), picture ? QSize(picture->width, picture->height) : rect.size()));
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
        m_steps[static_cast<std::size_t>(step)].back().label->setObjectName(
            QStringLiteral("step%1").arg(step + 1));
    };
    using namespace vimlo::res;
    add(0, kStep1Grey, 8, 7, 95, 87);
    add(0, kStep1Colour, 8, 7, 95, 87);
    add(1, kStep2Grey, 198, 7, 95, 83);
    add(1, kStep2Colour, 197, 7, 95, 83);
    add(2, kStep3WritingGrey, 388, 7, 95, 83);
    add(2, kStep3WritingColour, 388, 7, 95, 87);
    add(2, kStep3ReadingGrey, 388, 7, 95, 83);
    add(2, kStep3ReadingColour, 388, 7, 95, 83);
    add(3, kStep4Grey, 573, 7, 95, 83);
    add(3, kStep4Colour, 574, 7, 95, 87);
    // The arrows between the steps never change.
    const QPixmap arrow = QPixmap::fromImage(platform::LoadResourceBitmap(kStepArrow));
    for (int x : {135, 325, 517})
    {
        QLabel* label = MakePicture(parent, kStepArrow, DialogRect(x, 38, 20, 19));
        label->setPixmap(arrow);
        label->show();
    }
}

void CStepHeader::Show(int index, bool readingPath)
{
    // Which picture of each step's list shows at this index.
    using namespace screens;
    const int step3 = readingPath ? (index == Inbox ? 3 : 2) : (index == Recipient ? 1 : 0);
    const std::array<int, 4> shown = {index == Start ? 1 : 0, index == Task ? 1 : 0, step3,
                                      (index == Compose || index == Message) ? 1 : 0};
    for (std::size_t step = 0; step < m_steps.size(); ++step)
    {
        for (std::size_t i = 0; i < m_steps[step].size(); ++i)
        {
            const Picture& picture = m_steps[step][i];
            const bool visible = static_cast<int>(i) == shown[step];
            if (visible && picture.label->pixmap().isNull())
                picture.label->setPixmap(QPixmap::fromImage(platform::LoadResourceBitmap(picture.bitmap)));
            picture.label->setVisible(visible);
        }
    }
}
