#include "screens/compose/RecipientScreen.h"

#include "model/PicturePath.h"
#include "model/Stores.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "widgets/DialogUnits.h"
#include "widgets/PictureListBox.h"
#include "widgets/ScreenPainting.h"

#include <QLabel>
#include <QPainter>

CRecipientScreen::CRecipientScreen(CStores& stores, CScreenHost& host, QWidget* parent)
    : CScreen(host, parent), m_stores(stores)
{
    setObjectName(QStringLiteral("recipientScreen"));
    resize(DialogX(682), DialogY(312));
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(platform::LoadResourceBitmap(vimlo::res::kRecipientPicture)));
    picture->setGeometry(QRect(QPoint(0, 0), picture->pixmap().size()));

    // A black frame over the picture's empty round place; the chosen friend's
    // picture is stretched inside it.
    m_pFrame = new QLabel(this);
    m_pFrame->setObjectName(QStringLiteral("chosenFriend"));
    m_pFrame->setGeometry(DialogRect(198, 240, 65, 55));
    m_pFrame->setFrameShape(QFrame::Box);
    m_pFrame->setLineWidth(1);
    QPalette black = m_pFrame->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_pFrame->setPalette(black);
    m_pFrame->setScaledContents(true);

    m_pList = new CPictureListBox(false, this);
    m_pList->setObjectName(QStringLiteral("friends"));
    m_pList->setGeometry(DialogRect(366, 6, 309, 293));
    connect(m_pList, &CPictureListBox::SelChange, this, &CRecipientScreen::OnSelChange);
}

void CRecipientScreen::OnActivate(bool)
{
    Host().DisableNext();
    RebuildList();
}

void CRecipientScreen::RebuildList()
{
    m_pList->ResetContent();
    const CUser* user = m_stores.session.GetCurrentUser();
    for (int i = 0; user != nullptr && i < user->GetFriendCount(); ++i)
    {
        // A friend entry whose profile is gone is skipped.
        const CUser* profile = m_stores.users.FindById(user->GetFriendAt(i)->GetId());
        if (profile != nullptr)
            m_pList->AddItem(static_cast<int>(profile->GetId()), platform::FromCp1252(profile->GetName()),
                             platform::FromFilePath(PictureToShow(m_stores.session, profile)), QString(),
                             QString());
    }
    m_pList->SetCurSel(-1);
    m_pFrame->clear();
}

QList<QWidget*> CRecipientScreen::KeyboardOrder() const
{
    return {m_pList};
}

bool CRecipientScreen::SayItem(QWidget* group, int item)
{
    const PictureItem* row = group == m_pList ? m_pList->GetItemData(item) : nullptr;
    const CUser* writer = m_stores.session.GetCurrentUser();
    const CUser* friendUser =
        row != nullptr ? m_stores.users.FindById(static_cast<std::uint32_t>(row->m_nItemId)) : nullptr;
    if (writer == nullptr || friendUser == nullptr)
        return false;
    platform::SayWords({friendUser->GetName()}, writer->GetLanguage());
    return true;
}

int CRecipientScreen::OnNext(bool forward)
{
    if (!forward)
        return screens::Task;
    const int row = m_pList->GetCurSel();
    CUser* profile =
        row >= 0 ? m_stores.users.FindById(static_cast<std::uint32_t>(m_pList->GetItemData(row)->m_nItemId))
                 : nullptr;
    if (profile == nullptr)
        return kStay;
    m_stores.session.SetRecipient(profile);
    return screens::Compose;
}

void CRecipientScreen::OnSelChange()
{
    const int row = m_pList->GetCurSel();
    if (row >= 0)
    {
        platform::Sound().Stop();
        m_pFrame->setPixmap(m_pList->GetItemData(row)->m_dcPicture);
        // The friend's name, in the writer's language.
        const CUser* writer = m_stores.session.GetCurrentUser();
        const CUser* chosen =
            m_stores.users.FindById(static_cast<std::uint32_t>(m_pList->GetItemData(row)->m_nItemId));
        if (writer != nullptr && chosen != nullptr)
            platform::SayWords({chosen->GetName()}, writer->GetLanguage());
        Host().EnableNext();
    }
    else
    {
        m_pFrame->clear();
        Host().DisableNext();
    }
}

void CRecipientScreen::paintEvent(QPaintEvent*)
{
    PaintScreenBackground(*this, m_pList);
}
