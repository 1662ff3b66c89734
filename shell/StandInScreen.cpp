#include "shell/StandInScreen.h"

#include "model/Stores.h"
#include "shell/controls/Colours.h"
#include "shell/controls/DialogUnits.h"

#include <QPainter>

namespace
{

struct Route
{
    int next;
    int back;
};

// Where Next and Back lead from the recipient, compose, inbox, message and send screens.
Route RouteFrom(int index)
{
    using namespace platform;
    switch (index)
    {
    case Recipient:
        return {Compose, Task};
    case Compose:
        return {Send, Recipient};
    case Inbox:
        return {Message, Task};
    case Message:
        return {Start, Inbox};
    default:
        return {Start, Start};
    }
}

} // namespace

CStandInScreen::CStandInScreen(int index, CStores& stores, platform::CScreenHost& host, QWidget* parent)
    : CScreen(host, parent), m_nIndex(index), m_stores(stores)
{
    setObjectName(QStringLiteral("screen%1").arg(index));
    resize(DialogX(682), DialogY(316));
}

void CStandInScreen::OnActivate(bool)
{
    if (m_nIndex == platform::Send)
        Host().DisableNext(1); // Back is never available on the send screen
    if (m_bChoiceMade)
        Host().EnableNext(0);
    else
        Host().DisableNext(0);
}

int CStandInScreen::OnNext(bool forward)
{
    if (!forward)
        return RouteFrom(m_nIndex).back;
    m_stores.session.SetSelected(m_bChoiceMade);
    return RouteFrom(m_nIndex).next;
}

void CStandInScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kScreenBlue);
    QFont font(QStringLiteral("Kids"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(0, 0, 0, -200), Qt::AlignCenter, QStringLiteral("Kommer snart!"));
}
