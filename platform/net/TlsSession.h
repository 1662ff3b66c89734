#pragma once
// TLS over a connected, non-blocking socket, with OpenSSL. The server's
// certificate must chain to an authority the system trusts (OpenSSL's default
// paths, so SSL_CERT_FILE and SSL_CERT_DIR work) and name the host we asked
// for; TLS 1.2 is the oldest version spoken. There is no way to accept a
// certificate that fails these checks.

#include "platform/net/NetError.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct ssl_st;

namespace platform
{

class TlsSession
{
  public:
    // `wait` waits until the socket is ready for the poll events given, as
    // its owner's limits and stop token allow; false when it may not.
    TlsSession(int fd, std::function<bool(short events)> wait);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // The handshake and the certificate checks. On failure `failure` says
    // which check failed, SilentPeer when the server sent nothing back
    // before the time ran out (or the owner was stopped), or TlsHandshake.
    bool Handshake(const std::string& host, NetError& failure);

    // As StreamSocket's SendAll and Receive.
    bool SendAll(std::string_view data);
    long Receive(char* buffer, std::size_t capacity);

    // Says goodbye without waiting for the answer; the socket stays open.
    void Shutdown();

  private:
    // Waits for what OpenSSL asked for after `result`; false on a real error,
    // when a time limit passes or when the owner was stopped.
    bool WaitAfter(int result);

    ssl_st* m_ssl = nullptr;
    int m_fd;
    std::function<bool(short events)> m_wait;
};

} // namespace platform
