#pragma once
// A blocking TCP client over POSIX sockets, with a time limit on connecting,
// sending and every receive so that a silent server cannot hold us forever.
// After StartTls everything goes through TLS.

#include "platform/net/Socket.h"

#include <memory>

namespace platform
{

class TlsSession;

class TcpSocket : public StreamSocket
{
  public:
    explicit TcpSocket(std::chrono::milliseconds timeLimit = kDefaultSocketTimeLimit);
    ~TcpSocket() override;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    bool Connect(const std::string& host, unsigned port) override;
    bool SendAll(std::string_view data) override;
    long Receive(char* buffer, std::size_t capacity) override;
    void Close() override;
    std::string ConnectFailure() const override { return m_connectFailure; }
    bool StartTls(const std::string& host, std::string& error) override;

  private:
    bool ConnectTo(const void* address, unsigned addressLength, int family);
    // Waits until the socket is ready for `events`; false on time-out or error.
    bool WaitFor(short events);

    std::chrono::milliseconds m_timeLimit;
    int m_fd = -1;
    std::string m_connectFailure;
    std::unique_ptr<TlsSession> m_tls; // after StartTls
};

} // namespace platform
