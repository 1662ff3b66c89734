#pragma once
// The "Kids" face: the child-friendly font shipped in the program folder's
// "Fonts", registered for this run and standing in for that name.

#include <QString>

#include <thread>

namespace platform
{

// Registers every font file in `fontFolder` and maps "Kids" to the first
// family found. False when none could be registered (Qt then picks a face).
bool InstallKidsFont(const QString& fontFolder);

// The face "Kids" stands for in this run, or "Kids" itself before a face is
// mapped to it. Asking for that face by its own name spares Qt a search of
// the system's fonts for a face called "Kids" at every new size.
QString KidsFamily();

// Prepares the run's fonts on a thread of its own, so that the window thread
// does not wait for them at start-up: the thread reads the system's font
// configuration (its files and caches), then LoadFonts has it register the
// shipped font files and fill Qt's font database, while the window thread
// makes the main window and shows the splash. Wait() before the first font
// is used; the destructor waits too.
class CFontPreload
{
  public:
    CFontPreload();
    ~CFontPreload();
    CFontPreload(const CFontPreload&) = delete;
    CFontPreload& operator=(const CFontPreload&) = delete;

    // Once the application exists: the font files of `fontFolder` become the
    // "Kids" face when Wait() is done.
    void LoadFonts(const QString& fontFolder);
    // Waits for the thread and maps "Kids" to the face LoadFonts registered.
    // False when none could be (Qt then picks a face).
    bool Wait();

  private:
    std::thread m_thread;
    QString m_kidsFamily; // written by the thread, read after it is joined
    bool m_bWaited = false;
};

} // namespace platform
