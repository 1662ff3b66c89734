#pragma once
// A shared "stop now" for the sockets of a mail worker. The screen keeps one
// copy and the worker's sockets the others; once the screen stops it, every
// socket step blocked in a wait returns at once (the socket waits on the
// token's wake-up descriptor together with its own), and every later step
// fails before it starts. A stopped token stays stopped.
//
// A default-made token never stops; Create makes one that can.

#include <memory>

namespace platform
{

class StopToken
{
  public:
    StopToken() = default;
    static StopToken Create();

    // Safe from any thread, more than once.
    void RequestStop() const;
    bool StopRequested() const;
    // Readable once stopped; -1 for a token that never stops. For poll().
    int WakeDescriptor() const;

  private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
