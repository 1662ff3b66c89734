#pragma once
// Takes one tap and lets the taps that follow too closely go by: a hand that
// shakes taps twice where it meant once.

#include "platform/Clock.h"

#include <cstdint>
#include <optional>

class CTapFilter
{
  public:
    // True for a tap at least `intervalMs` after the last one taken.
    bool Take(int intervalMs)
    {
        const std::int64_t now = platform::SteadyMillis();
        if (m_last && now - *m_last < intervalMs)
            return false;
        m_last = now;
        return true;
    }

  private:
    std::optional<std::int64_t> m_last;
};
