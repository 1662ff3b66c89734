#pragma once
// The one link between the send thread and its screen. The thread posts its
// progress through it; the screen reads the failure text once the failure has
// been posted, and stops the channel when it goes away. After Stop nothing is
// posted any more and the thread's connection fails at its next step, so the
// thread ends soon and touches nothing of the screen's.

#include "platform/net/Socket.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace platform
{
class CScreen;
}

// The progress codes the send thread posts.
enum SendProgress : int
{
    kSendStarted = 0,
    kSendAccepted = 1,  // the server took the message (250 after the data)
    kSendConnected = 2, // the server greeted and answered HELO: the sending sound plays
    kSendComplete = 3,  // delivered; the thread is finished
    kSendFailed = 4,    // not delivered; GetFailure says why; the thread is finished
};

class CSendChannel
{
  public:
    explicit CSendChannel(platform::CScreen* screen) : m_pScreen(screen) {}

    // From the thread.
    void Post(int code);
    void Fail(const std::string& text);
    bool IsStopped() const { return m_pStopped->load(); }
    // Sockets from `inner` that refuse every step once the channel is stopped.
    platform::SocketFactory StoppableSockets(platform::SocketFactory inner);

    // From the screen.
    std::string GetFailure() const;
    void Stop();

  private:
    mutable std::mutex m_mutex;
    platform::CScreen* m_pScreen; // null once stopped
    std::string m_strFailure;
    // Shared with the thread's sockets, which may outlive the channel's owner.
    std::shared_ptr<std::atomic<bool>> m_pStopped = std::make_shared<std::atomic<bool>>(false);
};
