#pragma once
// The seven screens of the program, by index.

#include "shell/VimloDlg.h"

struct CStores;

CVimloDlg::ScreenFactory MakeProgramScreens(CStores& stores);
