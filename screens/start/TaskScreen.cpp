#include "screens/start/TaskScreen.h"

#include "mail/WaitingOnServer.h"
#include "model/Stores.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "widgets/DialogUnits.h"
#include "widgets/NewMailMark.h"
#include "widgets/PictureListBox.h"
#include "widgets/ScreenPainting.h"

#include <QLabel>

CTaskScreen::CTaskScreen(CStores& stores, CScreenHost& host, QWidget* parent)
    : CScreen(host, parent), m_stores(stores)
{
    setObjectName(QStringLiteral("taskScreen"));
    resize(DialogX(682), DialogY(320));
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(platform::LoadResourceBitmap(vimlo::res::kTaskPicture)));
    picture->setGeometry(QRect(QPoint(DialogX(7), DialogY(16)), picture->pixmap().size()));

    m_pList = new CPictureListBox(false, this);
    m_pList->setObjectName(QStringLiteral("tasks"));
    m_pList->setGeometry(DialogRect(387, 17, 288, 123));
    const QString folder = platform::FromFilePath(m_stores.session.GetShippedFolder());
    m_pList->AddItem(kWriteRow, QStringLiteral("Skrive en ny e-post"),
                     folder + QString::fromLatin1(vimlo::res::kWriteIconFile), QString(), QString());
    m_pList->AddItem(kReadRow, QStringLiteral("Lese e-post"),
                     folder + QString::fromLatin1(vimlo::res::kReadIconFile), QString(), QString());
    connect(m_pList, &CPictureListBox::SelChange, this, &CTaskScreen::OnSelChange);
}

void CTaskScreen::OnActivate(bool)
{
    Host().DisableNext();
    m_pList->SetCurSel(-1);
    RefreshNewMail();
}

void CTaskScreen::SetWaitingMail(const CWaitingOnServer* waiting)
{
    m_pWaiting = waiting;
    RefreshNewMail();
}

void CTaskScreen::RefreshNewMail()
{
    const CUser* child = m_stores.session.GetCurrentUser();
    if (m_pWaiting == nullptr || child == nullptr)
        return;
    CNewMailMark::OnRow(*m_pList, kReadRow, QStringLiteral("newMail"))
        ->SetCount(m_pWaiting->Count(m_stores, *child));
}

QList<QWidget*> CTaskScreen::KeyboardOrder() const
{
    return {m_pList};
}

bool CTaskScreen::SayItem(QWidget* group, int item)
{
    const PictureItem* row = group == m_pList ? m_pList->GetItemData(item) : nullptr;
    if (row == nullptr)
        return false;
    // The program's own texts are Norwegian.
    platform::SayWords({platform::ToCp1252(row->m_strText)}, "Norsk");
    return true;
}

int CTaskScreen::OnNext(bool forward)
{
    if (!forward)
        return screens::Start;
    const int row = m_pList->GetCurSel();
    if (row < 0)
        return kStay;
    return row == kWriteRow ? screens::Recipient : screens::Inbox;
}

void CTaskScreen::OnSelChange()
{
    if (m_pList->GetCurSel() < 0)
        Host().DisableNext();
    else
        Host().EnableNext();
    platform::Sound().Stop();
}

void CTaskScreen::paintEvent(QPaintEvent*)
{
    PaintScreenBackground(*this, m_pList);
}
