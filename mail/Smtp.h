#pragma once
// SMTP client: HELO, then MAIL, RCPT and DATA for each message, then QUIT.
// No authentication, no extensions, no encryption. Every failure leaves a short
// English text that the caller shows unchanged.

#include "mail/InternetMessage.h"
#include "mail/MailConnection.h"
#include "platform/net/Socket.h"

#include <memory>
#include <string>

enum SmtpReplyKind
{
    SMTP_GENERAL = 0, // 250
    SMTP_CONNECT = 1, // 220
    SMTP_DATA = 2,    // 354
    SMTP_QUIT = 3,    // 221
};

class CSMTP
{
  public:
    CSMTP(const std::string& serverName, unsigned port);
    virtual ~CSMTP();
    CSMTP(const CSMTP&) = delete;
    CSMTP& operator=(const CSMTP&) = delete;

    bool Connect();
    // Sends one message; its header block, date and body are rewritten.
    bool SendMail(CInternetMessage& message);
    bool Disconnect();
    std::string GetErrorText() const { return m_lastError; }
    // Why connecting failed, in the system's words; for support tools.
    std::string GetConnectFailure() const { return m_connection.GetConnectFailure(); }

    // For tests and tools: how connections are made (time limit, test peers),
    // and the largest reply taken in.
    void SetSocketFactory(platform::SocketFactory factory)
    {
        m_connection.SetSocketFactory(std::move(factory));
    }
    void SetReplyLimit(std::size_t bytes) { m_connection.SetReplyLimit(bytes); }

  protected:
    bool PrepareMessage(CInternetMessage& message);

  private:
    bool TransmitMessage(CInternetMessage& message);
    bool ReadReply(SmtpReplyKind kind);

    std::string m_lastError = "OK";
    bool m_connected = false;
    unsigned m_port;
    std::string m_serverName;
    MailConnection m_connection;
};
