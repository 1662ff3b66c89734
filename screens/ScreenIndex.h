#pragma once
// The seven screens of the main window by index: what a screen's OnNext
// returns and where the main window keeps it.

namespace screens
{

enum ScreenIndex : int
{
    Start = 0,
    Task,
    Recipient,
    Compose,
    Inbox,
    Message,
    Send,
    ScreenCount
};

} // namespace screens
