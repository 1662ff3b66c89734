#include "platform/Clock.h"

#include <atomic>

namespace platform
{

namespace
{
std::atomic<bool> g_fixed{false};
std::atomic<std::time_t> g_fixedTime{0};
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

} // namespace platform
