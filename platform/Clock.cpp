#include "platform/Clock.h"

#include <atomic>
#include <chrono>

namespace platform
{

namespace
{
std::atomic<bool> g_fixed{false};
std::atomic<std::time_t> g_fixedTime{0};
std::atomic<bool> g_fakeSteady{false};
std::atomic<std::int64_t> g_fakeSteadyTime{0};
} // namespace

std::time_t Now()
{
    if (g_fixed.load())
        return g_fixedTime.load();
    return std::time(nullptr);
}

FixedClock::FixedClock(std::time_t when)
{
    g_fixedTime.store(when);
    g_fixed.store(true);
}

FixedClock::~FixedClock()
{
    g_fixed.store(false);
}

std::int64_t SteadyMillis()
{
    if (g_fakeSteady.load())
        return g_fakeSteadyTime.load();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FakeSteadyClock::FakeSteadyClock(std::int64_t start)
{
    g_fakeSteadyTime.store(start);
    g_fakeSteady.store(true);
}

FakeSteadyClock::~FakeSteadyClock()
{
    g_fakeSteady.store(false);
}

void FakeSteadyClock::Advance(std::int64_t milliseconds)
{
    g_fakeSteadyTime.fetch_add(milliseconds);
}

} // namespace platform
