#include "platform/net/TcpSocket.h"

#include "platform/net/TlsSession.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{

TcpSocket::TcpSocket(std::chrono::milliseconds timeLimit)
    : TcpSocket(SocketLimits{timeLimit, kOperationLimit})
{
}

TcpSocket::TcpSocket(SocketLimits limits) : m_limits(limits)
{
    BeginOperation();
}

void TcpSocket::BeginOperation()
{
    m_operationEnd = std::chrono::steady_clock::now() + m_limits.operation;
}

TcpSocket::~TcpSocket()
{
    Close();
}

namespace
{

// What a failed connect() says about the server.
NetError ConnectError(int error)
{
    switch (error)
    {
    case ECONNREFUSED:
        return NetError::Refused;
    case ETIMEDOUT:
        return NetError::TimedOut;
    default:
        return NetError::Unreachable;
    }
}

} // namespace

bool TcpSocket::Fail(NetError otherwise)
{
    if (m_failure == NetError::None)
        m_failure = otherwise;
    return false;
}

bool TcpSocket::Connect(const std::string& host, unsigned port)
{
    Close();
    m_connectFailure.clear();
    m_failure = NetError::None;
    BeginOperation();
    if (Stopped())
    {
        m_connectFailure = "stopped";
        return Fail(NetError::Stopped);
    }
    if (port == 0 || port > 65535)
    {
        m_connectFailure = "no such port";
        return Fail(NetError::Refused);
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc == EAI_NONAME || rc == EAI_ADDRFAMILY)
    {
        // AI_ADDRCONFIG hides ::1 on a machine whose only IPv6 address is the
        // loopback one; ask again without it.
        hints.ai_flags = 0;
        rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    }
    if (rc != 0 || list == nullptr)
    {
        m_connectFailure = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
        return Fail(NetError::HostNotFound);
    }

    // Every address the resolver gives is tried in its order.
    bool connected = false;
    for (const addrinfo* a = list; a != nullptr && !connected && !Stopped(); a = a->ai_next)
    {
        m_failure = NetError::None;
        connected = ConnectTo(a->ai_addr, a->ai_addrlen, a->ai_family);
    }
    freeaddrinfo(list);
    if (!connected && Stopped())
        m_failure = NetError::Stopped;
    return connected;
}

bool TcpSocket::ConnectTo(const void* address, unsigned addressLength, int family)
{
    m_fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
    {
        m_connectFailure = std::strerror(errno);
        return Fail(NetError::Unreachable);
    }

    // Connect without blocking so that the time limit holds, then wait.
    int rc = ::connect(m_fd, static_cast<const sockaddr*>(address), addressLength);
    int error = rc == 0 ? 0 : errno;
    if (rc != 0 && error == EINPROGRESS)
    {
        socklen_t length = sizeof error;
        if (!WaitFor(POLLOUT))
        {
            error = ETIMEDOUT;
            // No answer while connecting is a time-out, not a silent peer.
            if (m_failure != NetError::Stopped)
                m_failure = NetError::TimedOut;
        }
        else if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        rc = error == 0 ? 0 : -1;
    }
    if (rc != 0)
    {
        // With several addresses, the reason of the last one tried is kept.
        m_connectFailure = std::strerror(error);
        Close();
        return Fail(ConnectError(error));
    }
    // Commands are small and each waits for its reply: send them at once.
    int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

bool TcpSocket::WaitFor(short events)
{
    using namespace std::chrono;
#ifdef TCP_QUICKACK
    // Waiting for a reply: what arrives is acknowledged at once, not up to
    // 40 ms later in the hope of a reply to carry the acknowledgement. A
    // server that writes its answer in two pieces (a TLS session ticket, then
    // the reply) holds the second until the first is acknowledged; with
    // commands sent at once (TCP_NODELAY) nothing of ours would carry it.
    if ((events & POLLIN) != 0)
    {
        int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    }
#endif
    // The stop token's descriptor beside the socket's: stopping wakes the wait.
    pollfd p[2] = {{m_fd, events, 0}, {m_stop.WakeDescriptor(), POLLIN, 0}};
    const nfds_t count = p[1].fd >= 0 ? 2 : 1;
    for (;;)
    {
        if (Stopped())
            return Fail(NetError::Stopped);
        const auto left = duration_cast<milliseconds>(m_operationEnd - steady_clock::now());
        if (left.count() <= 0)
            return Fail(NetError::TimedOut);
        const auto wait = std::min(left + milliseconds(1), m_limits.stepWithoutProgress);
        const int rc = ::poll(p, count, static_cast<int>(wait.count()));
        if (rc > 0)
            return !Stopped() ||
                   Fail(NetError::Stopped); // ready, or an error that the following call reports
        if (rc == 0)
        {
            if (wait == m_limits.stepWithoutProgress)
                return Fail(NetError::SilentPeer); // the step went without progress for the whole step limit
            continue;                              // the operation's end: the next round sees it
        }
        if (errno != EINTR)
            return Fail(NetError::Closed);
    }
}

bool TcpSocket::SendAll(std::string_view data)
{
    m_failure = NetError::None;
    if (m_fd < 0 || Stopped())
        return Fail(Stopped() ? NetError::Stopped : NetError::Closed);
    if (m_tls)
        return m_tls->SendAll(data) || Fail(NetError::Closed);
    std::size_t sent = 0;
    while (sent < data.size())
    {
        const ssize_t n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
        {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLOUT))
            continue;
        return Fail(NetError::Closed);
    }
    return true;
}

long TcpSocket::Receive(char* buffer, std::size_t capacity)
{
    m_failure = NetError::None;
    if (m_fd < 0 || capacity == 0 || Stopped())
    {
        Fail(Stopped() ? NetError::Stopped : NetError::Closed);
        return -1;
    }
    if (m_tls)
    {
        const long n = m_tls->Receive(buffer, capacity);
        if (n < 0)
            Fail(NetError::Closed);
        return n;
    }
    for (;;)
    {
        const ssize_t n = ::recv(m_fd, buffer, capacity, 0);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLIN))
            continue;
        Fail(NetError::Closed);
        return -1;
    }
}

bool TcpSocket::StartTls(const std::string& host)
{
    m_failure = NetError::None;
    if (m_fd < 0 || m_tls || Stopped())
    {
        Close();
        return Fail(Stopped() ? NetError::Stopped : NetError::TlsHandshake);
    }
    m_tls = std::make_unique<TlsSession>(m_fd, [this](short events) { return WaitFor(events); });
    NetError failure = NetError::None;
    if (!m_tls->Handshake(host, failure))
    {
        // A stop during the handshake is told as a stop, whatever OpenSSL saw.
        if (m_failure != NetError::Stopped)
            m_failure = failure;
        Close();
        return Fail(NetError::TlsHandshake);
    }
    return true;
}

void TcpSocket::Close()
{
    if (m_tls)
    {
        m_tls->Shutdown();
        m_tls.reset();
    }
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace platform
