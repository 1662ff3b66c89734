#pragma once
// The owner of one mail worker's thread and its channel, one per job type:
// starts the worker, joins it, and stops it (WorkerChannel.h: once stopped,
// nothing is posted and its socket gives up at once, so joining is quick).
// The thread is joined when the owner goes.

#include <memory>
#include <thread>
#include <utility>

template <typename Channel> class CWorkerThread
{
  public:
    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    ~CWorkerThread() { Stop(); }

    // Runs `proc(job, channel)` on a new thread, after joining the one before.
    template <typename Proc, typename Job> void Start(Proc proc, Job job, std::shared_ptr<Channel> channel)
    {
        Join();
        m_channel = std::move(channel);
        m_thread = std::thread(proc, std::move(job), m_channel);
    }
    // The worker's channel; null before the first start.
    Channel* GetChannel() const { return m_channel.get(); }
    bool IsRunning() const { return m_thread.joinable(); }
    // Waits for a worker that is through or was stopped.
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Stops the worker at once and joins it.
    void Stop()
    {
        if (m_channel)
            m_channel->Stop();
        Join();
    }

  private:
    std::shared_ptr<Channel> m_channel;
    std::thread m_thread;
};
