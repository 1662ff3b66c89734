#pragma once
// How many wrong PINs may be given in a row before a wait: three, then a
// minute in which no PIN is tried, then three more. Kept for the whole run,
// so that closing the PIN dialog and opening it again does not end a wait.
// The time comes from platform::Now(), which tests fix.

#include <ctime>

namespace users
{

class CPinTries
{
  public:
    static constexpr int kTries = 3;
    static constexpr int kWaitSeconds = 60;

    // Seconds before a PIN may be tried again; 0 when one may be tried now.
    int SecondsToWait();
    // Wrong PINs that may still be given before the wait.
    int TriesLeft();
    // A wrong PIN was given; the last of the tries starts the wait.
    void Wrong();
    // The right PIN was given: all tries are there again.
    void Right();

  private:
    int m_nWrong = 0;
    std::time_t m_waitUntil = 0; // 0 while there is no wait
};

} // namespace users
