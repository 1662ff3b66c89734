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

// Reads the system's font configuration (its files and caches) on a thread of
// its own, begun before the application so that the two overlap at start-up.
// Wait() before the first font is used; the destructor waits too.
class CFontConfigPreload
{
  public:
    CFontConfigPreload();
    ~CFontConfigPreload();
    CFontConfigPreload(const CFontConfigPreload&) = delete;
    CFontConfigPreload& operator=(const CFontConfigPreload&) = delete;

    void Wait();

  private:
    std::thread m_thread;
};

} // namespace platform
