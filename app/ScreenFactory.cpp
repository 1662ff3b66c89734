#include "app/ScreenFactory.h"

#include "model/Stores.h"

#include "screens/compose/ComposeScreen.h"
#include "screens/compose/RecipientScreen.h"
#include "screens/inbox/InboxScreen.h"
#include "screens/inbox/MessageScreen.h"
#include "screens/send/SendScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "users/AdultLockDlg.h"
#include "users/PinTries.h"
#include "users/UserSetupDlg.h"

#include <memory>
#include <stdexcept>
#include <string>

CVimloDlg::ScreenFactory MakeProgramScreens(CStores& stores, SymbolLoadStart loadStart)
{
    // The start screen is made first, at the start of the run; the compose
    // screen, made when first needed, shows the pictures of the load.
    return [&stores, loadStart, load = std::shared_ptr<CSymbolLoad>()](int index, CScreenHost& host,
                                                                       QWidget* parent) mutable -> CScreen*
    {
        switch (index)
        {
        case screens::Start:
        {
            if (!load && loadStart == SymbolLoadStart::WithStartScreen)
                load = std::make_shared<CSymbolLoad>(stores, parent->window());
            auto* start = new CStartScreen(stores, host, parent);
            start->SetUserSetup(
                [&stores, &host, start]
                {
                    // The ids the adult's changes take keep clear of every e-mail's.
                    stores.mailbox.FinishPendingLoad();
                    users::RunUserSetup(stores, host.AccessSettings(), start);
                });
            // The wrong tries are counted for the whole run, whichever button asked.
            start->SetAdultCheck(
                [start, tries = std::make_shared<users::CPinTries>()](CStartScreen::AdultAction action)
                {
                    return users::AskForAdultPin(start, *tries,
                                                 action == CStartScreen::AdultAction::Quit
                                                     ? QStringLiteral("Bare en voksen kan avslutte Vimlo.")
                                                     : QStringLiteral("Programoppsett er bare for voksne."));
                });
            return start;
        }
        case screens::Task:
            return new CTaskScreen(stores, host, parent);
        case screens::Recipient:
            return new CRecipientScreen(stores, host, parent);
        case screens::Compose:
            if (!load)
                load = std::make_shared<CSymbolLoad>(stores, parent->window());
            return new CComposeScreen(stores, host, parent, load);
        case screens::Send:
            return new CSendScreen(stores, host, parent);
        case screens::Inbox:
            return new CInboxScreen(stores, host, parent);
        case screens::Message:
            return new CMessageScreen(stores, host, parent);
        default:
            throw std::out_of_range("No screen has index " + std::to_string(index));
        }
    };
}
