#pragma once
// The byte stream the mail clients talk through. The real one is TcpSocket;
// tests and the fuzzer put their own in its place to play the server.
//
// Two time limits hold for a connection, so that no server can keep a worker
// waiting for ever:
//  - a step (connecting to one address, a send, a receive, a TLS handshake
//    step) ends when nothing at all moves for the step limit;
//  - an operation (from BeginOperation: connecting with the greeting, or one
//    command and its whole reply) ends when it takes longer than the
//    operation limit in all, also when the server trickles a byte now and
//    then, which keeps every single step alive.
// And a stop token (StopToken.h) ends any step at once when a screen stops
// its worker.

#include "platform/net/NetError.h"
#include "platform/net/StopToken.h"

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

    // A new operation starts now (see above); Connect starts one itself.
    virtual void BeginOperation() {}
    // Once `stop` is stopped, a blocked step returns at once as failed and
    // later steps fail. Sockets that wait for nothing may ignore it.
    virtual void SetStopToken(const StopToken& stop) { (void)stop; }

    // Why the last Connect failed, in the system's words; empty when unknown.
    virtual std::string ConnectFailure() const { return {}; }
    // The kind of the last failure of any step; None before one, and for
    // sockets that cannot tell (the connection then counts as broken).
    virtual NetError LastFailure() const { return NetError::None; }
    // Turns the open connection into a TLS one, checking the server's
    // certificate against the trusted authorities and `host`. On failure the
    // connection is closed and LastFailure says why.
    virtual bool StartTls(const std::string& host)
    {
        (void)host;
        Close();
        return false;
    }
};

// How a client makes the socket for each connection it opens.
using SocketFactory = std::function<std::unique_ptr<StreamSocket>()>;

// How long a step may go without any byte moving.
inline constexpr std::chrono::milliseconds kStepWithoutProgressLimit{60000};
// How long one operation may take in all. Generous, so that the largest reply
// a client takes (32 MiB) still arrives over a slow line.
inline constexpr std::chrono::milliseconds kOperationLimit{600000};

struct SocketLimits
{
    std::chrono::milliseconds stepWithoutProgress = kStepWithoutProgressLimit;
    std::chrono::milliseconds operation = kOperationLimit;
};

// Makes TcpSockets with the given step limit and the usual operation limit.
SocketFactory TcpSocketFactory(std::chrono::milliseconds timeLimit = kStepWithoutProgressLimit);
// Makes TcpSockets with both limits; tests make them small.
SocketFactory TcpSocketFactory(SocketLimits limits);

} // namespace platform
