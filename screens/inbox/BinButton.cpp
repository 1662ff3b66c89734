#include "screens/inbox/BinButton.h"

#include "model/Session.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "widgets/PictureButton.h"

CPictureButton* MakeBinButton(QWidget* parent, const QRect& place)
{
    auto* button = new CPictureButton(parent);
    button->setObjectName(QStringLiteral("throwAway"));
    button->setGeometry(place);
    button->SetImages(vimlo::res::kBinNormal, vimlo::res::kBinPressed, vimlo::res::kBinPressed);
    return button;
}

void PlayThrowAwaySound(const CSession& session)
{
    platform::PlaySoundFile(platform::FromFilePath(session.GetShippedFolder()) +
                            QStringLiteral("Sounds/bin.wav"));
}
