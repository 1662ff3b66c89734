#pragma once
// The seven screens of the program, by index.

#include "app/VimloDlg.h"

struct CStores;

// When the symbol pictures start decoding: in the program's run with the start
// screen, so that they are ready by the time a child writes; or only with the
// compose screen, for a window that never needs them.
enum class SymbolLoadStart
{
    WithStartScreen,
    WithComposeScreen
};

// `delivered`, when given, is called each time the send screen's letter went:
// the server is there, and the letters that wait may follow.
CVimloDlg::ScreenFactory MakeProgramScreens(CStores& stores,
                                            SymbolLoadStart loadStart = SymbolLoadStart::WithStartScreen,
                                            std::function<void()> delivered = {});
