#pragma once
// The time of day as the program reads it: the Date line of a message sent,
// the time stamped on a message fetched without one. Tests fix it.

#include <ctime>

namespace platform
{

// Seconds since 1970, as std::time gives them, unless a FixedClock is set.
std::time_t Now();

// While it lives, Now() gives `when` on every thread. For tests; one at a time.
class FixedClock
{
  public:
    explicit FixedClock(std::time_t when);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

} // namespace platform
