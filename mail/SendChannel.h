#pragma once
// The one link between the send thread and its screen. The thread posts its
// progress through it; the screen reads the failure text once the failure has
// been posted, and stops the channel when it goes away. After Stop nothing is
// posted any more and the thread's connection fails at its next step, so the
// thread ends soon and touches nothing of the screen's.

#include "mail/MailError.h"
#include "platform/net/Socket.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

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
    // `post` hands a progress code to the screen; it is called from the thread.
    explicit CSendChannel(std::function<void(int code)> post) : m_post(std::move(post)) {}

    // From the thread.
    void Post(int code);
    void Fail(const MailError& failure);
    bool IsStopped() const { return m_pStopped->load(); }
    // Sockets from `inner` that refuse every step once the channel is stopped.
    platform::SocketFactory StoppableSockets(platform::SocketFactory inner);

    // From the screen.
    MailError GetFailure() const;
    void Stop();

  private:
    mutable std::mutex m_mutex;
    std::function<void(int code)> m_post; // empty once stopped
    MailError m_failure;
    // Shared with the thread's sockets, which may outlive the channel's owner.
    std::shared_ptr<std::atomic<bool>> m_pStopped = std::make_shared<std::atomic<bool>>(false);
};
