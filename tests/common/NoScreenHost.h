#pragma once
// A screen host for a screen tested alone, outside the main window: it has
// no buttons to turn on or off and nothing to quit.

#include "widgets/Screen.h"

class NoScreenHost : public CScreenHost
{
  public:
    void EnableNext(BackButton) override {}
    void DisableNext(BackButton) override {}
    void Quit() override {}
    platform::CAccessSettings& AccessSettings() override { return access; }

    platform::CAccessSettings access;
};
