#pragma once
// The time of day as the program reads it: the Date line of a message sent,
// the time stamped on a message fetched without one; and a steady count of
// milliseconds for what is timed between a child's actions. Tests fix both.

#include <cstdint>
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

// Milliseconds from some fixed moment, never going back, unless a FakeSteadyClock is set.
std::int64_t SteadyMillis();

// While it lives, SteadyMillis() gives a time that moves only by Advance().
// For tests; one at a time.
class FakeSteadyClock
{
  public:
    explicit FakeSteadyClock(std::int64_t start = 1000000);
    ~FakeSteadyClock();
    FakeSteadyClock(const FakeSteadyClock&) = delete;
    FakeSteadyClock& operator=(const FakeSteadyClock&) = delete;
    void Advance(std::int64_t milliseconds);
};

} // namespace platform
