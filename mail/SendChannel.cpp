#include "mail/SendChannel.h"


namespace
{

// A connection that gives up at its next step once sending has been stopped.
// A step already under way ends by itself within the socket's time limit.
class StoppableSocket : public platform::StreamSocket
{
  public:
    StoppableSocket(std::unique_ptr<platform::StreamSocket> inner, std::shared_ptr<std::atomic<bool>> stopped)
        : m_inner(std::move(inner)), m_pStopped(std::move(stopped))
    {
    }

    bool Connect(const std::string& host, unsigned port) override
    {
        return !Stopped() && m_inner->Connect(host, port);
    }
    bool SendAll(std::string_view data) override { return !Stopped() && m_inner->SendAll(data); }
    long Receive(char* buffer, std::size_t capacity) override
    {
        return Stopped() ? -1 : m_inner->Receive(buffer, capacity);
    }
    void Close() override { m_inner->Close(); }
    std::string ConnectFailure() const override { return m_inner->ConnectFailure(); }
    bool StartTls(const std::string& host, std::string& error) override
    {
        if (Stopped())
        {
            m_inner->Close();
            error = "TLS handshake failed";
            return false;
        }
        return m_inner->StartTls(host, error);
    }

  private:
    bool Stopped()
    {
        if (!m_pStopped->load())
            return false;
        m_inner->Close();
        return true;
    }

    std::unique_ptr<platform::StreamSocket> m_inner;
    std::shared_ptr<std::atomic<bool>> m_pStopped;
};

} // namespace

void CSendChannel::Post(int code)
{
    std::lock_guard lock(m_mutex);
    if (m_post)
        m_post(code);
}

void CSendChannel::Fail(const MailError& failure)
{
    std::lock_guard lock(m_mutex);
    m_failure = failure;
    if (m_post)
        m_post(kSendFailed);
}

MailError CSendChannel::GetFailure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void CSendChannel::Stop()
{
    std::lock_guard lock(m_mutex);
    m_post = nullptr;
    m_pStopped->store(true);
}

platform::SocketFactory CSendChannel::StoppableSockets(platform::SocketFactory inner)
{
    return [inner = std::move(inner), stopped = m_pStopped]() -> std::unique_ptr<platform::StreamSocket>
    { return std::make_unique<StoppableSocket>(inner(), stopped); };
}
