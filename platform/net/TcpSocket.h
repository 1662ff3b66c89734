#pragma once
// A blocking TCP client over POSIX sockets, with the step and operation time
// limits of Socket.h, so that neither a silent server nor one that trickles
// its bytes can hold us for ever, and a stop token that ends a wait at once.
// After StartTls everything goes through TLS.

#include "platform/net/Socket.h"

#include <memory>

namespace platform
{

class TlsSession;

class TcpSocket : public StreamSocket
{
  public:
    explicit TcpSocket(std::chrono::milliseconds timeLimit = kStepWithoutProgressLimit);
    explicit TcpSocket(SocketLimits limits);
    ~TcpSocket() override;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    bool Connect(const std::string& host, unsigned port) override;
    bool SendAll(std::string_view data) override;
    long Receive(char* buffer, std::size_t capacity) override;
    void Close() override;
    std::string ConnectFailure() const override { return m_connectFailure; }
    NetError LastFailure() const override { return m_failure; }
    bool StartTls(const std::string& host) override;
    void BeginOperation() override;
    void SetStopToken(const StopToken& stop) override { m_stop = stop; }

  private:
    bool ConnectTo(const void* address, unsigned addressLength, int family);
    // Waits until the socket is ready for `events`; false on time-out, stop
    // or error, with m_failure saying which.
    bool WaitFor(short events);
    // The outcome of a step that failed: the kind WaitFor found, or `otherwise`.
    bool Fail(NetError otherwise);
    bool Stopped() const { return m_stop.StopRequested(); }

    SocketLimits m_limits;
    std::chrono::steady_clock::time_point m_operationEnd;
    StopToken m_stop;
    int m_fd = -1;
    std::string m_connectFailure;
    NetError m_failure = NetError::None;
    std::unique_ptr<TlsSession> m_tls; // after StartTls
};

} // namespace platform
