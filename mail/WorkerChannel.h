#pragma once
// The one contract between a screen and its mail worker, for sending and for
// receiving alike:
//  - the screen copies everything the worker needs into a job on the window
//    thread; the worker reads and writes no store;
//  - the worker posts progress codes through the channel and hands over one
//    typed result, which the window thread takes and applies to the stores;
//  - the screen stops the worker with Stop: nothing is posted any more, and
//    the stop token ends the worker's socket step under way at once, so the
//    screen may simply join the thread.
// Without Qt: `post` is how the screen gets a code onto its window thread.

#include "platform/net/StopToken.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

template <typename Result> class CWorkerChannel
{
  public:
    using Clock = std::chrono::steady_clock;

    // `post` hands a progress code to the screen; it is called from the worker.
    explicit CWorkerChannel(std::function<void(int code)> post) : m_post(std::move(post)) {}
    CWorkerChannel(const CWorkerChannel&) = delete;
    CWorkerChannel& operator=(const CWorkerChannel&) = delete;

    // From the worker.
    void Post(int code)
    {
        std::lock_guard lock(m_mutex);
        if (m_post)
            m_post(code);
    }
    // Keeps the result for the window thread, then posts `code`.
    void Deliver(Result result, int code)
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_changed.notify_all();
        if (m_post)
            m_post(code);
    }
    // The worker is through: its connection is closed. Posts `code`, if any.
    void End(std::optional<int> code = std::nullopt)
    {
        std::lock_guard lock(m_mutex);
        m_bEnded = true;
        m_changed.notify_all();
        if (m_post && code)
            m_post(*code);
    }
    // For the worker's connections.
    const platform::StopToken& Token() const { return m_stop; }
    bool IsStopped() const { return m_stop.StopRequested(); }

    // From the window thread: the result, once, after it was delivered.
    std::optional<Result> TakeResult()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_result, std::nullopt);
    }
    // Waits without spinning until a result is there or the worker ended;
    // false when `until` passed first.
    bool WaitForResultOrEnd(Clock::time_point until)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, until, [this] { return m_result.has_value() || m_bEnded; });
    }
    bool WaitForEnd(Clock::time_point until)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, until, [this] { return m_bEnded; });
    }
    // Nothing is posted from now on, and the worker's sockets give up at once.
    void Stop()
    {
        std::lock_guard lock(m_mutex);
        m_post = nullptr;
        m_stop.RequestStop();
        m_changed.notify_all();
    }

  protected:
    std::mutex m_mutex;
    std::condition_variable m_changed;

  private:
    std::function<void(int code)> m_post; // empty once stopped
    platform::StopToken m_stop = platform::StopToken::Create();
    std::optional<Result> m_result;
    bool m_bEnded = false;
};
