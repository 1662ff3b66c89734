#include "platform/net/StopToken.h"

#include <atomic>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform
{

struct StopToken::State
{
    State() : wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~State()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::atomic<bool> stopped{false};
    int wakeFd;
};

StopToken StopToken::Create()
{
    StopToken token;
    token.m_state = std::make_shared<State>();
    return token;
}

void StopToken::RequestStop() const
{
    if (!m_state || m_state->stopped.exchange(true))
        return;
    // The counter is never read back: it stays readable, so every poll that
    // includes it returns at once from now on.
    if (m_state->wakeFd >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_state->wakeFd, &one, sizeof one);
    }
}

bool StopToken::StopRequested() const
{
    return m_state && m_state->stopped.load();
}

int StopToken::WakeDescriptor() const
{
    return m_state ? m_state->wakeFd : -1;
}

} // namespace platform
