#pragma once
// A mail server played from a script, on loopback, for one connection.
//
//   "S: text"  the server sends text and CR LF (rows in a row go in one write)
//   "P: text"  the server sends text without a line end
//   "C: text"  the client must send this line; a final "*" (or "***", as the
//              mail log writes a secret) matches any rest
//   "# text"   a note, skipped
//   "X:"       the server closes the connection
//   "W:"       the server stays silent until the client hangs up
//   "Q:"       as "W:", and what the client sends meanwhile is no fault (a
//              TLS handshake that gets no answer)
//
// After the last row the server waits for the client to hang up; anything it
// sends then is a fault. Faults are collected and returned by Finish().

#include "platform/net/Socket.h"

#include <QStringList>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedServer
{
  public:
    explicit ScriptedServer(const QStringList& script);
    ~ScriptedServer();

    unsigned Port() const { return m_port; }
    // Waits for the conversation to end; returns the faults found.
    QStringList Finish();

  private:
    void Run();
    void Fault(const QString& text);
    bool ReadClientLine(int fd, std::string& line);
    bool SendRaw(int fd, const std::string& bytes);

    QStringList m_script;
    int m_listenFd = -1;
    unsigned m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    QStringList m_faults;
    std::string m_pending; // client bytes read but not used yet
};

// Passes on at most `pieceSize` bytes per receive (0 = no limit), so that a
// test sees the client cope with replies cut anywhere.
class PieceSocket : public platform::StreamSocket
{
  public:
    PieceSocket(std::unique_ptr<platform::StreamSocket> inner, std::size_t pieceSize)
        : m_inner(std::move(inner)), m_pieceSize(pieceSize)
    {
    }
    bool Connect(const std::string& host, unsigned port) override { return m_inner->Connect(host, port); }
    bool SendAll(std::string_view data) override { return m_inner->SendAll(data); }
    long Receive(char* buffer, std::size_t capacity) override
    {
        return m_inner->Receive(buffer, m_pieceSize == 0 ? capacity : std::min(capacity, m_pieceSize));
    }
    void Close() override { m_inner->Close(); }
    void BeginOperation() override { m_inner->BeginOperation(); }
    void SetStopToken(const platform::StopToken& stop) override { m_inner->SetStopToken(stop); }
    bool StartTls(const std::string& host) override { return m_inner->StartTls(host); }
    platform::NetError LastFailure() const override { return m_inner->LastFailure(); }

  private:
    std::unique_ptr<platform::StreamSocket> m_inner;
    std::size_t m_pieceSize;
};

// A TCP socket on which StartTls succeeds without encrypting anything, so a
// script can play the conversation a server holds inside TLS. Remembers the
// host names it was asked to check.
class PretendTlsSocket : public platform::StreamSocket
{
  public:
    PretendTlsSocket(std::unique_ptr<platform::StreamSocket> inner, QStringList* tlsHosts)
        : m_inner(std::move(inner)), m_tlsHosts(tlsHosts)
    {
    }
    bool Connect(const std::string& host, unsigned port) override { return m_inner->Connect(host, port); }
    bool SendAll(std::string_view data) override { return m_inner->SendAll(data); }
    long Receive(char* buffer, std::size_t capacity) override { return m_inner->Receive(buffer, capacity); }
    void Close() override { m_inner->Close(); }
    void BeginOperation() override { m_inner->BeginOperation(); }
    void SetStopToken(const platform::StopToken& stop) override { m_inner->SetStopToken(stop); }
    platform::NetError LastFailure() const override { return m_inner->LastFailure(); }
    bool StartTls(const std::string& host) override
    {
        if (m_tlsHosts)
            *m_tlsHosts << QString::fromStdString(host);
        return true;
    }

  private:
    std::unique_ptr<platform::StreamSocket> m_inner;
    QStringList* m_tlsHosts;
};

// TCP sockets with the given time limit, cut into pieces of `pieceSize`.
platform::SocketFactory PieceSocketFactory(std::size_t pieceSize, std::chrono::milliseconds timeLimit);

// As PieceSocketFactory, with pretended TLS; `tlsHosts` (may be null) collects
// the hosts that StartTls was asked for.
platform::SocketFactory PretendTlsFactory(std::size_t pieceSize, std::chrono::milliseconds timeLimit,
                                          QStringList* tlsHosts);

// Sockets from `inner` that connect to `port` whatever port they are asked
// for: a server text's port decides how the connection is secured, and the
// test still reaches its peer.
platform::SocketFactory RedirectFactory(platform::SocketFactory inner, unsigned port);

// The rows of a mail log file, to play as a script.
QStringList ReadMailLog(const QString& path);

// A loopback listener that never accepts and whose queue is full: a new
// connection to it is never answered, so connecting runs into the time limit.
class FullListener
{
  public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    unsigned Port() const { return m_port; }

  private:
    int m_listenFd = -1;
    int m_fillerFd = -1;
    unsigned m_port = 0;
};

// A loopback port on which nothing listens.
unsigned UnusedPort();
