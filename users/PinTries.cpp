#include "users/PinTries.h"

#include "platform/Clock.h"

namespace users
{

int CPinTries::SecondsToWait()
{
    if (m_waitUntil == 0)
        return 0;
    const std::time_t now = platform::Now();
    // A clock set back must not make the wait longer than a wait is.
    if (m_waitUntil - now > kWaitSeconds)
        m_waitUntil = now + kWaitSeconds;
    if (now < m_waitUntil)
        return static_cast<int>(m_waitUntil - now);
    // The wait is over: three new tries.
    m_waitUntil = 0;
    m_nWrong = 0;
    return 0;
}

int CPinTries::TriesLeft()
{
    return SecondsToWait() > 0 ? 0 : kTries - m_nWrong;
}

void CPinTries::Wrong()
{
    if (SecondsToWait() > 0)
        return;
    if (++m_nWrong >= kTries)
        m_waitUntil = platform::Now() + kWaitSeconds;
}

void CPinTries::Right()
{
    m_nWrong = 0;
    m_waitUntil = 0;
}

} // namespace users
