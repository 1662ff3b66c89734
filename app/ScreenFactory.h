#pragma once
// The seven screens of the program, by index.

#include "app/VimloDlg.h"

struct CStores;

CVimloDlg::ScreenFactory MakeProgramScreens(CStores& stores);
