#include "screens/start/StartScreen.h"

#include "mail/WaitingOnServer.h"
#include "model/PicturePath.h"
#include "model/Stores.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "widgets/DialogUnits.h"
#include "widgets/NewMailMark.h"
#include "widgets/NoticeMark.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"
#include "widgets/ScreenPainting.h"

CStartScreen::CStartScreen(CStores& stores, CScreenHost& host, QWidget* parent)
    : CScreen(host, parent), m_stores(stores)
{
    setObjectName(QStringLiteral("startScreen"));
    resize(DialogX(682), DialogY(316));
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(platform::LoadResourceBitmap(vimlo::res::kStartPicture)));
    picture->setGeometry(QRect(QPoint(DialogX(22), DialogY(23)), picture->pixmap().size()));

    m_pList = new CPictureListBox(true, this);
    m_pList->setObjectName(QStringLiteral("users"));
    m_pList->setGeometry(DialogRect(387, 15, 288, 279));
    // Before the first child is added the list is empty: tell the adult how to begin.
    m_pList->SetEmptyText(QString::fromUtf8(kNoUsersText));
    m_pSetup = new CPictureButton(this);
    m_pSetup->setObjectName(QStringLiteral("userSetup"));
    m_pSetup->setGeometry(DialogRect(9, 261, 141, 48));
    m_pQuit = new CPictureButton(this);
    m_pQuit->setObjectName(QStringLiteral("quit"));
    m_pQuit->setGeometry(DialogRect(162, 261, 141, 48));
    // Small, in the set-up button's top right corner: for the adult, not the child.
    m_pNotice = new CNoticeMark(m_pSetup);
    m_pNotice->setObjectName(QStringLiteral("adultNotice"));
    const int markSize = DialogY(kNoticeMarkSize);
    m_pNotice->setGeometry(m_pSetup->width() - markSize - DialogX(2), DialogY(2), markSize, markSize);
    RefreshNotice();

    FillList();
    using namespace vimlo::res;
    m_pSetup->SetImages(kSetupNormal, kSetupPressed, kSetupPressed, 0, 0, 0, false, 0);
    m_pQuit->SetImages(kQuitNormal, kQuitPressed, kQuitPressed, 0, 0, 0, false, 0);

    connect(m_pList, &CPictureListBox::SelChange, this, &CStartScreen::CheckSelection);
    connect(m_pList, &CPictureListBox::SelChange, this, &CStartScreen::SayChosenName);
    connect(m_pSetup, &QAbstractButton::clicked, this, &CStartScreen::OnUserSetup);
    connect(m_pQuit, &QAbstractButton::clicked, this, &CStartScreen::OnQuit);
}

void CStartScreen::FillList()
{
    for (int i = 0; i < m_stores.users.GetCount(); ++i)
    {
        const CUser* user = m_stores.users.GetAt(i);
        if (user->IsLocal())
            m_pList->AddItem(static_cast<int>(user->GetId()), platform::FromCp1252(user->GetName()),
                             platform::FromFilePath(PictureToShow(m_stores.session, user)), QString(),
                             QString());
    }
    RefreshNewMail();
}

void CStartScreen::SetWaitingMail(const CWaitingOnServer* waiting)
{
    m_pWaiting = waiting;
    RefreshNewMail();
}

void CStartScreen::RefreshNewMail()
{
    if (m_pWaiting == nullptr)
        return;
    for (int row = 0; row < m_pList->GetCount(); ++row)
    {
        const PictureItem* record = m_pList->GetItemData(row);
        const CUser* user = m_stores.users.FindById(static_cast<std::uint32_t>(record->m_nItemId));
        if (user == nullptr)
            continue;
        CNewMailMark* mark = CNewMailMark::OnRow(
            *m_pList, row, QStringLiteral("newMail:") + platform::FromCp1252(user->GetName()));
        mark->SetCount(m_pWaiting->Count(m_stores, *user));
    }
}

void CStartScreen::RefreshNotice()
{
    m_pNotice->setVisible(m_stores.adultMessages.GetCount() + m_stores.outbox.GetCount() > 0);
}

void CStartScreen::OnActivate(bool)
{
    RefreshNotice();
    RefreshNewMail();
    m_pList->SetCurSel(-1);
    Host().DisableNext(BackButton::Disable);
}

QList<QWidget*> CStartScreen::KeyboardOrder() const
{
    return {m_pList};
}

QList<QWidget*> CStartScreen::KeyboardOrderAfterButtons() const
{
    return {m_pSetup, m_pQuit};
}

bool CStartScreen::SayItem(QWidget* group, int item)
{
    const PictureItem* row = group == m_pList ? m_pList->GetItemData(item) : nullptr;
    const CUser* user =
        row != nullptr ? m_stores.users.FindById(static_cast<std::uint32_t>(row->m_nItemId)) : nullptr;
    if (user == nullptr)
        return false;
    platform::SayWords({user->GetName()}, user->GetLanguage());
    return true;
}

int CStartScreen::OnNext(bool)
{
    const int row = m_pList->GetCurSel();
    CUser* user =
        row >= 0 ? m_stores.users.FindById(static_cast<std::uint32_t>(m_pList->GetItemData(row)->m_nItemId))
                 : nullptr;
    if (user != nullptr)
        m_stores.session.SetCurrentUser(user);
    Host().EnableNext(BackButton::Enable);
    return user != nullptr ? screens::Task : kStay;
}

void CStartScreen::CheckSelection()
{
    if (m_pList->GetCurSel() < 0)
    {
        Host().DisableNext(BackButton::Disable);
        return;
    }
    platform::Sound().Stop();
    Host().EnableNext();
}

void CStartScreen::SayChosenName()
{
    const int row = m_pList->GetCurSel();
    const CUser* user =
        row >= 0 ? m_stores.users.FindById(static_cast<std::uint32_t>(m_pList->GetItemData(row)->m_nItemId))
                 : nullptr;
    // Each child hears his or her name in his or her own language.
    if (user != nullptr)
        platform::SayWords({user->GetName()}, user->GetLanguage());
}

bool CStartScreen::AdultAllows(AdultAction action) const
{
    return !m_adultCheck || m_adultCheck(action);
}

void CStartScreen::OnQuit()
{
    if (AdultAllows(AdultAction::Quit))
        Host().Quit();
}

void CStartScreen::OnUserSetup()
{
    if (!AdultAllows(AdultAction::UserSetup))
        return;
    if (m_userSetup)
        m_userSetup();
    else // the user set-up dialog comes in a later version
        platform::Tell(this, QStringLiteral("Programoppsettet kommer snart."));
    m_pList->ResetContent();
    FillList();
    RefreshNotice();
    Host().DisableNext(BackButton::Disable);
}

// The selection check runs whenever the screen comes into sight: when it is
// shown (which also sets the buttons at start-up, before any activation) and
// when its window is uncovered. Repaints alone, such as hovering a button,
// must not stop a sound or touch the buttons.
void CStartScreen::showEvent(QShowEvent* event)
{
    CScreen::showEvent(event);
    QWindow* window = this->window()->windowHandle();
    if (window != m_pWatchedWindow && window != nullptr)
    {
        if (m_pWatchedWindow)
            m_pWatchedWindow->removeEventFilter(this);
        window->installEventFilter(this);
        m_pWatchedWindow = window;
    }
    CheckSelection();
}

bool CStartScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWatchedWindow && event->type() == QEvent::Expose && isVisible() &&
        m_pWatchedWindow->isExposed())
        CheckSelection();
    return CScreen::eventFilter(watched, event);
}

void CStartScreen::paintEvent(QPaintEvent*)
{
    PaintScreenBackground(*this, m_pList);
}
