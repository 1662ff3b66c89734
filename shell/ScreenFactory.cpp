#include "shell/ScreenFactory.h"

#include "compose/ComposeScreen.h"
#include "compose/RecipientScreen.h"
#include "mail/send/SendScreen.h"
#include "mail/inbox/InboxScreen.h"
#include "mail/inbox/MessageScreen.h"
#include "shell/StandInScreen.h"
#include "shell/StartScreen.h"
#include "shell/TaskScreen.h"
#include "users/UserSetupDlg.h"

CVimloDlg::ScreenFactory MakeProgramScreens(CStores& stores)
{
    return [&stores](int index, platform::CScreenHost& host, QWidget* parent) -> platform::CScreen*
    {
        switch (index)
        {
        case CVimloDlg::Start:
        {
            auto* start = new CStartScreen(stores, host, parent);
            start->SetUserSetup([&stores, start] { users::RunUserSetup(stores, start); });
            return start;
        }
        case CVimloDlg::Task:
            return new CTaskScreen(stores, host, parent);
        case CVimloDlg::Recipient:
            return new CRecipientScreen(stores, host, parent);
        case CVimloDlg::Compose:
            return new CComposeScreen(stores, host, parent);
        case CVimloDlg::Send:
            return new CSendScreen(stores, host, parent);
        case CVimloDlg::Inbox:
            return new CInboxScreen(stores, host, parent);
        case CVimloDlg::Message:
            return new CMessageScreen(stores, host, parent);
        default:
            return new CStandInScreen(index, stores, host, parent);
        }
    };
}
