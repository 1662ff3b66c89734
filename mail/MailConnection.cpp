#include "mail/MailConnection.h"

#include "mail/MailLimits.h"

MailConnection::MailConnection()
    : m_socketFactory(platform::TcpSocketFactory()), m_replyLimit(kMaxMailReplyBytes)
{
}

bool MailConnection::Open(const std::string& serverName, unsigned port, std::string& error)
{
    m_reply.Reset();
    m_connectFailure.clear();
    m_socket = m_socketFactory ? m_socketFactory() : nullptr;
    if (!m_socket)
    {
        error = "Unable to create the socket.";
        return false;
    }
    if (!m_socket->Connect(serverName, port))
    {
        m_connectFailure = m_socket->ConnectFailure();
        Close();
        error = "Unable to connect to server";
        return false;
    }
    return true;
}

void MailConnection::Send(const std::string& text)
{
    if (m_socket && !m_socket->SendAll(text))
        Abandon();
}

void MailConnection::Abandon()
{
    if (m_socket)
        m_socket->Close();
    m_reply.Reset();
}

void MailConnection::Close()
{
    Abandon();
    m_socket.reset();
}

ReplyReader::Status MailConnection::ReadLine(std::string& line, std::size_t limit)
{
    if (!m_socket)
        return ReplyReader::Status::Broken;
    return m_reply.ReadLine(*m_socket, line, limit);
}

ReplyReader::Status MailConnection::SkipThrough(std::string_view terminator, std::string_view before)
{
    if (!m_socket)
        return ReplyReader::Status::Broken;
    return m_reply.SkipThrough(*m_socket, terminator, before);
}

ReplyReader::Status MailConnection::ReadThrough(std::string& text, std::string_view terminator,
                                                std::size_t searchFrom, std::size_t limit)
{
    if (!m_socket)
        return ReplyReader::Status::Broken;
    return m_reply.ReadThrough(*m_socket, text, terminator, searchFrom, limit);
}
