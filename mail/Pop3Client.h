#pragma once
// POP3 client: USER and PASS, STAT, RETR, DELE and QUIT. No APOP. On a server
// written with TLS (see ServerText.h) the conversation runs over TLS from the
// first byte or after STLS. Every failure leaves a short English text that the
// caller shows unchanged.

#include "mail/InternetMessage.h"
#include "mail/MailConnection.h"
#include "mail/ServerText.h"
#include "platform/net/Socket.h"

#include <memory>
#include <optional>
#include <string>

enum Pop3Step
{
    POP3_GREETING = 0,
    POP3_USER = 1,
    POP3_PASSWORD = 2,
    POP3_STAT = 3,
    POP3_RETRIEVE = 4,
    POP3_DELETE = 5,
    POP3_QUIT = 6,
    POP3_RESET = 7,
};

class CPop3Client
{
  public:
    // A host name or address and a port: plain POP3.
    CPop3Client(const std::string& serverName, unsigned port, const std::string& login = std::string(),
                const std::string& password = std::string());
    // The server field as stored (any form of ServerText.h). An invalid text
    // makes Connect fail.
    CPop3Client(const std::string& serverText, const std::string& login, const std::string& password);
    virtual ~CPop3Client();
    CPop3Client(const CPop3Client&) = delete;
    CPop3Client& operator=(const CPop3Client&) = delete;

    // Replaces both only when both are given.
    void SetCredentials(const std::optional<std::string>& login, const std::optional<std::string>& password);

    // Connects and logs in.
    bool Connect();
    // The count from STAT, or -1.
    int GetMessageCount();
    // Message `number` (from 1) into `message`; recipients already in it stay.
    bool RetrieveMessage(int number, CInternetMessage& message);
    // Marks a message for deletion; it goes when QUIT is answered.
    bool DeleteMessage(int number);
    bool Disconnect();
    // Unmarks every message marked for deletion (RSET); a QUIT after it
    // deletes nothing.
    bool Rset();
    // Closes the connection without QUIT: the server then deletes nothing.
    void Abort();
    std::string GetErrorText() const { return m_lastError; }
    // Why connecting failed, in the system's words; for support tools.
    std::string GetConnectFailure() const { return m_connection.GetConnectFailure(); }

    // For tests and tools: how connections are made (time limit, test peers),
    // and the largest reply or message taken in.
    void SetSocketFactory(platform::SocketFactory factory)
    {
        m_connection.SetSocketFactory(std::move(factory));
    }
    void SetReplyLimit(std::size_t bytes) { m_connection.SetReplyLimit(bytes); }
    // Writes the conversation to this file ("" for none); see MailLog.h.
    void SetMailLog(std::string path) { m_connection.SetMailLog(std::move(path)); }

  private:
    bool CheckReply(Pop3Step step);
    bool StartTls();

    std::string m_lastError = "OK";
    std::string m_lastReply; // the last status line
    bool m_connected = false;
    unsigned m_port;
    std::string m_serverName;
    std::string m_login;
    std::string m_password;
    MailSecurity m_security = MailSecurity::Plain;
    bool m_validServer = true;
    MailConnection m_connection;
};
