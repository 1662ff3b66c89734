#pragma once
// The connection a mail client talks over: the socket, and the bytes received
// on it that have not been read yet. Shared by the SMTP and POP3 clients.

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

    // A new socket connected to the server. On failure nothing stays open and
    // `error` holds the client's text for it.
    bool Open(const std::string& serverName, unsigned port, std::string& error);
    bool IsOpen() const { return m_socket != nullptr; }
    // Why the last Open could not connect, in the system's words, for support tools.
    const std::string& GetConnectFailure() const { return m_connectFailure; }

    // A failed write gives up the connection, so the reply that follows fails.
    void Send(const std::string& text);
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

  private:
    std::unique_ptr<platform::StreamSocket> m_socket;
    ReplyReader m_reply;
    platform::SocketFactory m_socketFactory;
    std::size_t m_replyLimit;
    std::string m_connectFailure;
};
