#pragma once
// The application: the five stores of the run, start-up and the end of the run.

#include "model/Stores.h"

#include <QString>

// What a second start in the same program folder says before it ends (Windows-1252).
inline constexpr const char* kAlreadyRunning =
    "Beklager, men Vimlo er allerede i gang. Avslutt den Vimlo som er i gang f\xf8r du starter "
    "programmet p\xe5 nytt.";

class CVimloApp
{
  public:
    CVimloApp() = default;

    // Shows the splash, runs the main window until quit, then saves the
    // configuration. Returns the process exit code: 0 after quit, also when
    // the program was told to end from outside (see CProgramEnd); 1 when the
    // configuration could not be saved or another copy of the program already
    // runs from the same program folder (nothing is read or written then).
    int InitInstance(const QString& programFolder);

    CStores& Stores() { return m_stores; }

  private:
    CStores m_stores;
};
