#include "mail/MailConnection.h"

#include "mail/MailLimits.h"

MailConnection::MailConnection()
    : m_socketFactory(platform::TcpSocketFactory()), m_replyLimit(kMaxMailReplyBytes)
{
}

bool MailConnection::Open(const std::string& serverName, unsigned port, MailError& error)
{
    m_reply.Reset();
    m_connectFailure.clear();
    m_sendFailure = platform::NetError::None;
    m_secure = false;
    m_abandoned = false;
    m_log.Note("connect " + serverName + " port " + std::to_string(port));
    m_socket = m_socketFactory ? m_socketFactory() : nullptr;
    if (!m_socket)
    {
        error = {MailErrorKind::Connect, "Unable to create the socket."};
        return false;
    }
    m_socket->SetStopToken(m_stop);
    if (m_stop.StopRequested() || !m_socket->Connect(serverName, port))
    {
        m_connectFailure = m_socket->ConnectFailure();
        const platform::NetError cause =
            m_stop.StopRequested() ? platform::NetError::Stopped : m_socket->LastFailure();
        Close();
        error = {MailErrorKind::Connect, "Unable to connect to server",
                 cause == platform::NetError::None ? platform::NetError::Unreachable : cause};
        m_log.Note(error.text);
        return false;
    }
    return true;
}

bool MailConnection::StartTls(const std::string& host, MailError& error)
{
    m_reply.Reset();
    if (!m_socket || m_stop.StopRequested() || !m_socket->StartTls(host))
    {
        const platform::NetError cause = m_stop.StopRequested() ? platform::NetError::Stopped
                                         : m_socket             ? m_socket->LastFailure()
                                                                : platform::NetError::Closed;
        error = m_socket ? MailError{MailErrorKind::Tls, TlsFailureText(cause), cause}
                         : MailError{MailErrorKind::Socket, "Socket Error", cause};
        Close();
        m_log.Note(error.text);
        return false;
    }
    m_secure = true;
    m_log.Note("TLS started");
    return true;
}

void MailConnection::Send(const std::string& text)
{
    SendSecret(text, text);
}

void MailConnection::SendSecret(const std::string& text, const std::string& logged)
{
    m_log.Client(logged);
    if (!m_socket)
        return;
    m_socket->BeginOperation();
    if (m_stop.StopRequested() || !m_socket->SendAll(text))
    {
        m_sendFailure = m_stop.StopRequested() ? platform::NetError::Stopped : m_socket->LastFailure();
        Abandon();
    }
}

platform::NetError MailConnection::BreakCause() const
{
    using platform::NetError;
    if (m_stop.StopRequested())
        return NetError::Stopped;
    if (m_sendFailure != NetError::None)
        return m_sendFailure;
    if (m_socket && !m_reply.ClosedByServer() && m_socket->LastFailure() != NetError::None)
        return m_socket->LastFailure();
    return NetError::Closed;
}

MailError MailConnection::Broken() const
{
    return {MailErrorKind::Socket, "Socket Error", BreakCause()};
}

void MailConnection::Abandon()
{
    m_abandoned = true;
    if (m_socket)
        m_socket->Close();
    m_reply.Reset();
}

void MailConnection::Close()
{
    m_secure = false;
    Abandon();
    m_socket.reset();
}

ReplyReader::Status MailConnection::ReadLine(std::string& line, std::size_t limit)
{
    if (!m_socket || m_stop.StopRequested())
        return ReplyReader::Status::Broken;
    const auto status = m_reply.ReadLine(*m_socket, line, limit);
    if (status == ReplyReader::Status::Ok)
        m_log.Server(line);
    else
        m_log.Note(status == ReplyReader::Status::TooLong ? "reply too long" : "connection broken");
    return status;
}

ReplyReader::Status MailConnection::SkipThrough(std::string_view terminator, std::string_view before)
{
    if (!m_socket || m_stop.StopRequested())
        return ReplyReader::Status::Broken;
    return m_reply.SkipThrough(*m_socket, terminator, before);
}

ReplyReader::Status MailConnection::ReadThrough(std::string& text, std::string_view terminator,
                                                std::size_t searchFrom, std::size_t limit)
{
    if (!m_socket || m_stop.StopRequested())
        return ReplyReader::Status::Broken;
    const std::size_t before = text.size();
    const auto status = m_reply.ReadThrough(*m_socket, text, terminator, searchFrom, limit);
    if (status == ReplyReader::Status::Ok)
        m_log.Server(std::string_view(text).substr(before));
    else
        m_log.Note(status == ReplyReader::Status::TooLong ? "reply too long" : "connection broken");
    return status;
}

ReplyReader::Status MailConnection::ReadCount(std::string& text, std::size_t count)
{
    if (!m_socket || m_stop.StopRequested())
        return ReplyReader::Status::Broken;
    const std::size_t before = text.size();
    const auto status = m_reply.ReadCount(*m_socket, text, count);
    if (status == ReplyReader::Status::Ok)
        m_log.Server(std::string_view(text).substr(before));
    else
        m_log.Note("connection broken");
    return status;
}

ReplyReader::Status MailConnection::SkipCount(std::size_t count)
{
    if (!m_socket || m_stop.StopRequested())
        return ReplyReader::Status::Broken;
    const auto status = m_reply.SkipCount(*m_socket, count);
    m_log.Note(status == ReplyReader::Status::Ok ? std::to_string(count) + " bytes dropped"
                                                 : "connection broken");
    return status;
}
