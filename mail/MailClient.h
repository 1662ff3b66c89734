#pragma once
// What the SMTP, POP3 and IMAP clients have in common: the server they talk
// to and how it is secured, the connection, the last failure, and the
// settings that tests and tools give them. The first steps of connecting (an
// unusable server text, opening the connection, TLS from the first byte) are
// written here once.

#include "mail/MailConnection.h"
#include "mail/MailError.h"
#include "mail/ServerText.h"
#include "platform/net/Socket.h"

#include <cstddef>
#include <string>

// A server read from its text, and whether the client may talk to it.
struct UsableServer
{
    MailServer server;
    bool usable = false;
};

class MailClient
{
  public:
    virtual ~MailClient() = default;
    MailClient(const MailClient&) = delete;
    MailClient& operator=(const MailClient&) = delete;

    MailError GetError() const { return m_lastError; }
    std::string GetErrorText() const { return m_lastError.text; }
    // Whether the open connection runs under TLS.
    bool IsSecure() const { return m_connection.IsSecure(); }
    // Why connecting failed, in the system's words; for support tools.
    std::string GetConnectFailure() const { return m_connection.GetConnectFailure(); }

    // For tests and tools: how connections are made (time limit, test peers),
    // and the largest reply or message taken in.
    void SetSocketFactory(platform::SocketFactory factory)
    {
        m_connection.SetSocketFactory(std::move(factory));
    }
    void SetReplyLimit(std::size_t bytes) { m_connection.SetReplyLimit(bytes); }
    std::size_t ReplyLimit() const { return m_connection.ReplyLimit(); }
    // Writes the conversation to this file ("" for none); see MailLog.h.
    void SetMailLog(std::string path) { m_connection.SetMailLog(std::move(path)); }
    // Logs in with this OAuth access token (SASL OAUTHBEARER or XOAUTH2)
    // instead of the password; "" for the password. Only ever over TLS.
    void SetAccessToken(std::string token) { m_accessToken = std::move(token); }
    // The worker's stop token (see MailConnection::SetStopToken).
    void SetStopToken(platform::StopToken stop) { m_connection.SetStopToken(std::move(stop)); }

  protected:
    // A host name or address and a port, spoken to in the clear.
    MailClient(std::string serverName, unsigned port);
    // A server read from its text; an unusable one makes OpenConnection fail.
    explicit MailClient(const UsableServer& server);

    // Fails with "Invalid server address" for an unusable server, else opens
    // the connection and starts TLS on it when the server is written with TLS
    // from the first byte. On failure nothing stays open and m_lastError says
    // why.
    bool OpenConnection();

    MailError m_lastError;
    bool m_connected = false;
    unsigned m_port = 0;
    std::string m_serverName;
    MailSecurity m_security = MailSecurity::Plain;
    MailConnection m_connection;
    std::string m_accessToken;

  private:
    bool m_usableServer = true;
};
