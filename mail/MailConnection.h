#pragma once
// The connection a mail client talks over: the socket, and the bytes received
// on it that have not been read yet. Shared by the SMTP, POP3 and IMAP clients.
// Everything sent and received goes to the mail log when that is on.

#include "mail/MailError.h"
#include "mail/MailLog.h"
#include "mail/ReplyReader.h"
#include "platform/net/Socket.h"

#include <memory>
#include <string>

class MailConnection
{
  public:
    MailConnection();

    // For tests and tools: how connections are made (time limit, test peers),
    // and the largest reply taken in.
    void SetSocketFactory(platform::SocketFactory factory) { m_socketFactory = std::move(factory); }
    void SetReplyLimit(std::size_t bytes) { m_replyLimit = bytes; }
    std::size_t ReplyLimit() const { return m_replyLimit; }
    void SetMailLog(std::string path) { m_log.SetPath(std::move(path)); }
    // The worker's stop token: once stopped, a step under way ends at once
    // and nothing more is sent or read, whatever socket the factory makes.
    void SetStopToken(platform::StopToken stop) { m_stop = std::move(stop); }

    // A new socket connected to the server. On failure nothing stays open and
    // `error` says why.
    bool Open(const std::string& serverName, unsigned port, MailError& error);
    bool IsOpen() const { return m_socket != nullptr; }
    // False once the connection was given up (Abandon, a failed write) or
    // closed: nothing more can be said on it.
    bool IsUsable() const { return m_socket != nullptr && !m_abandoned; }
    // Why the last Open could not connect, in the system's words, for support tools.
    const std::string& GetConnectFailure() const { return m_connectFailure; }

    // TLS on the open connection, for `host`'s certificate. Bytes that came
    // before it in the clear are dropped: nothing unprotected may be read as
    // a reply after it. On failure the connection is closed and `error`
    // says why.
    bool StartTls(const std::string& host, MailError& error);
    bool IsSecure() const { return m_socket != nullptr && m_secure; }

    // A failed write gives up the connection, so the reply that follows fails.
    // Each line sent begins a new operation of the socket's (its time limit
    // covers the line and the reply to it).
    void Send(const std::string& text);
    // As Send, for a line that holds a secret: the log gets `logged` instead.
    void SendSecret(const std::string& text, const std::string& logged);
    void Note(const std::string& text) { m_log.Note(text); }
    // Gives up on a connection that is out of step: the socket stays (later
    // replies fail as on a broken connection), but nothing already received
    // may be read as a later reply.
    void Abandon();
    void Close();

    // As the reply reader's, on this connection; Broken when none is open.
    ReplyReader::Status ReadLine(std::string& line, std::size_t limit);
    ReplyReader::Status ReadThrough(std::string& text, std::string_view terminator, std::size_t searchFrom,
                                    std::size_t limit);
    ReplyReader::Status SkipThrough(std::string_view terminator, std::string_view before);
    ReplyReader::Status ReadCount(std::string& text, std::size_t count);
    ReplyReader::Status SkipCount(std::size_t count);
    // After a read that was Broken: the server had closed the connection
    // (rather than staying silent), also once the connection is given up.
    bool ClosedByServer() const { return m_reply.ClosedByServer(); }
    // After a read that was Broken: why, as the socket saw it (Closed when
    // the server hung up or the socket cannot tell).
    platform::NetError BreakCause() const;
    // The client's error for that broken read.
    MailError Broken() const;

  private:
    std::unique_ptr<platform::StreamSocket> m_socket;
    ReplyReader m_reply;
    platform::SocketFactory m_socketFactory;
    platform::StopToken m_stop;
    std::size_t m_replyLimit;
    std::string m_connectFailure;
    platform::NetError m_sendFailure = platform::NetError::None; // why the last write failed
    bool m_secure = false;
    bool m_abandoned = false;
    MailLog m_log;
};
