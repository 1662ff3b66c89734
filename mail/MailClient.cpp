#include "mail/MailClient.h"

#include <utility>

MailClient::MailClient(std::string serverName, unsigned port)
    : m_port(port), m_serverName(std::move(serverName))
{
}

MailClient::MailClient(const UsableServer& server)
    : m_port(server.server.port), m_serverName(server.server.host), m_security(server.server.security),
      m_usableServer(server.usable)
{
}

bool MailClient::OpenConnection()
{
    if (!m_usableServer)
    {
        m_lastError = {MailErrorKind::Connect, "Invalid server address", platform::NetError::HostNotFound};
        return false;
    }
    if (!m_connection.Open(m_serverName, m_port, m_lastError))
        return false;
    return m_security != MailSecurity::Tls || m_connection.StartTls(m_serverName, m_lastError);
}
