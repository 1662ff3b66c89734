#pragma once
// The byte stream the mail clients talk through. The real one is TcpSocket;
// tests and the fuzzer put their own in its place to play the server.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform
{

class StreamSocket
{
  public:
    virtual ~StreamSocket() = default;

    // Connects to a host name or a numeric IPv4/IPv6 address. False when no
    // address of the host accepts the connection in time.
    virtual bool Connect(const std::string& host, unsigned port) = 0;

    // Sends the whole buffer. False when the connection is broken or the peer
    // takes nothing in time.
    virtual bool SendAll(std::string_view data) = 0;

    // Receives at least one and at most `capacity` bytes. Returns the count,
    // 0 when the peer has closed the connection, -1 on an error or when
    // nothing arrives in time.
    virtual long Receive(char* buffer, std::size_t capacity) = 0;

    // Safe to call more than once and on a socket that never connected.
    virtual void Close() = 0;

    // Why the last Connect failed, in the system's words; empty when unknown.
    virtual std::string ConnectFailure() const { return {}; }
    // Turns the open connection into a TLS one, checking the server's
    // certificate against the trusted authorities and `host`. On failure the
    // connection is closed and `error` holds the client's text for it.
    virtual bool StartTls(const std::string& host, std::string& error)
    {
        (void)host;
        Close();
        error = "TLS handshake failed";
        return false;
    }
};

// How a client makes the socket for each connection it opens.
using SocketFactory = std::function<std::unique_ptr<StreamSocket>()>;

// How long connecting (to each address), sending and each receive may take.
inline constexpr std::chrono::milliseconds kDefaultSocketTimeLimit{60000};

// Makes TcpSockets with the given time limit.
SocketFactory TcpSocketFactory(std::chrono::milliseconds timeLimit = kDefaultSocketTimeLimit);

} // namespace platform
