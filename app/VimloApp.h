#pragma once
// The application: the five stores of the run, start-up and the end of the run.

#include "model/Stores.h"
#include "platform/ProgramFolders.h"

#include <QString>

#include <functional>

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
    // The same with the run's folders: the shipped files are read from
    // `folders.shipped`, the stores and pictures live in `folders.data` (made
    // when missing) and the lock is taken there. `importFolder`, when not
    // empty, is an earlier program folder whose stores and pictures are
    // copied in first; only into a data folder without stores (else the
    // adult is told so and the run ends with 1, nothing changed). Without
    // it, the first start on an empty data folder apart from the program
    // folder offers the adult to import one (see FirstStart.h).
    int InitInstance(const platform::ProgramFolders& folders, const QString& importFolder = {});

    // Called once before the first window with text: the first start's
    // question, or else once the splash shows, before the stores are read and
    // the first screen is made. Until then the run's fonts may still be loading.
    void SetWaitForFonts(std::function<void()> wait) { m_waitForFonts = std::move(wait); }

    CStores& Stores() { return m_stores; }

  private:
    // Waits once; later calls return at once.
    void WaitForFonts();

    CStores m_stores;
    std::function<void()> m_waitForFonts;
};
