#include "mail/Pop3Client.h"

#include "mail/MailLimits.h"
#include "platform/Memory.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

const char* const kStepErrors[] = {
    "Server didn't connect",
    "Bad user name",
    "Invalid username/password combination",
    "STATus couldn't be retrieved",
    "RETRieve failed",
    "Could not DELEte message",
    "Error while QUITting",
    "Could not RESET the session",
};

// The size a "+OK 2101 octets" status line announces, as a hint for the
// buffer; 0 when it gives none.
std::size_t AnnouncedSize(const std::string& status)
{
    std::size_t size = 0;
    for (std::size_t i = 4; i < status.size() && i < 14 && status[i] >= '0' && status[i] <= '9'; ++i)
        size = size * 10 + static_cast<std::size_t>(status[i] - '0');
    return size;
}

} // namespace

CPop3Client::CPop3Client(const std::string& serverName, unsigned port, const std::string& login,
                         const std::string& password)
    : m_port(port), m_serverName(serverName), m_login(login), m_password(password)
{
}

CPop3Client::CPop3Client(const std::string& serverText, const std::string& login, const std::string& password)
    : m_port(0), m_login(login), m_password(password)
{
    MailServer server;
    m_validServer = ParseServerText(serverText, MailProtocol::Pop3, server) == ServerTextProblem::None;
    m_serverName = server.host;
    m_port = server.port;
    m_security = server.security;
}

CPop3Client::~CPop3Client()
{
    if (m_connected)
        Disconnect();
}

void CPop3Client::SetCredentials(const std::optional<std::string>& login,
                                 const std::optional<std::string>& password)
{
    if (!login || !password)
        return;
    m_login = *login;
    m_password = *password;
}

bool CPop3Client::CheckReply(Pop3Step step)
{
    if (!m_connection.IsOpen())
    {
        m_lastError = "Socket Error";
        return false;
    }
    // The whole status line, however it is split across receives. A server
    // that hangs up has not said yes.
    const auto status = m_connection.ReadLine(m_lastReply, m_connection.ReplyLimit());
    if (status != ReplyReader::Status::Ok)
    {
        m_lastReply.clear();
        m_lastError = status == ReplyReader::Status::TooLong ? "Server reply too long" : "Socket Error";
        m_connection.Abandon();
        return false;
    }
    if (m_lastReply.compare(0, 4, "-ERR") == 0)
    {
        m_lastError = kStepErrors[step];
        return false;
    }
    return true;
}

bool CPop3Client::Connect()
{
    if (m_connected)
        return true;

    // A line break would end USER or PASS early and send the rest as a command.
    if (HasLineBreak(m_login) || HasLineBreak(m_password))
    {
        m_lastError = "Line break in login or password";
        return false;
    }

    if (!m_validServer)
    {
        m_lastError = "Invalid server address";
        return false;
    }

    if (!m_connection.Open(m_serverName, m_port, m_lastError))
        return false;
    if (m_security == MailSecurity::Tls && !m_connection.StartTls(m_serverName, m_lastError))
        return false;

    bool ok = CheckReply(POP3_GREETING);
    if (ok && m_security == MailSecurity::StartTls)
        ok = StartTls();
    if (ok)
    {
        m_connection.Send("USER " + m_login + "\r\n");
        ok = CheckReply(POP3_USER);
    }
    if (ok)
    {
        m_connection.SendSecret("PASS " + m_password + "\r\n", "PASS ***\r\n");
        ok = CheckReply(POP3_PASSWORD);
    }
    if (!ok)
    {
        m_connection.Close();
        return false;
    }
    m_connected = true;
    return true;
}

bool CPop3Client::StartTls()
{
    m_connection.Send("STLS\r\n");
    if (!CheckReply(POP3_GREETING))
    {
        if (m_lastError == kStepErrors[POP3_GREETING])
            m_lastError = "POP3 server refused STLS";
        return false;
    }
    // Only a clear yes starts TLS; anything else could be a reply meant for
    // another command.
    if (m_lastReply.compare(0, 3, "+OK") != 0)
    {
        m_lastError = "POP3 server refused STLS";
        return false;
    }
    return m_connection.StartTls(m_serverName, m_lastError);
}

int CPop3Client::GetMessageCount()
{
    m_connection.Send("STAT\r\n");
    if (!CheckReply(POP3_STAT))
        return -1;

    const std::size_t digit = m_lastReply.find_first_of("0123456789");
    if (digit == std::string::npos)
        return -1;
    long long count = 0;
    for (std::size_t i = digit; i < m_lastReply.size() && m_lastReply[i] >= '0' && m_lastReply[i] <= '9'; ++i)
    {
        count = count * 10 + (m_lastReply[i] - '0');
        if (count > INT_MAX)
            return -1; // no server holds that many; the reply is nonsense
    }
    return static_cast<int>(count);
}

bool CPop3Client::RetrieveMessage(int number, CInternetMessage& message)
{
    m_connection.Send("RETR " + std::to_string(number) + "\r\n");
    if (!CheckReply(POP3_RETRIEVE))
        return false;

    // Collect from the status line on up to the line that holds a single dot.
    // Only the new bytes are searched for it each time.
    static const std::string kTerminator = "\r\n.\r\n";
    const std::size_t statusLength = m_lastReply.size();
    std::string text;
    text.reserve(std::min(statusLength + AnnouncedSize(m_lastReply) + 1024, m_connection.ReplyLimit() + 1));
    platform::PrefaultForWriting(text.data(), text.capacity());
    text = m_lastReply;
    const auto status = m_connection.ReadThrough(text, kTerminator, statusLength >= 2 ? statusLength - 2 : 0,
                                                 m_connection.ReplyLimit());
    if (status == ReplyReader::Status::TooLong)
    {
        // Read the rest of the message and drop it, so that the session goes
        // on: giving it up would lose the deletions made earlier in it, and
        // the next fetch would store those messages a second time.
        const bool whole =
            text.size() >= kTerminator.size() &&
            text.compare(text.size() - kTerminator.size(), kTerminator.size(), kTerminator) == 0;
        if (whole || m_connection.SkipThrough(kTerminator, text) == ReplyReader::Status::Ok)
        {
            m_lastError = "Message too large";
            return false;
        }
        m_lastError = "Socket Error";
        m_connection.Abandon();
        return false;
    }
    if (status != ReplyReader::Status::Ok)
    {
        m_lastError = "Socket Error";
        // What is left of the message must not be read as the next reply.
        m_connection.Abandon();
        return false;
    }

    // The message lies between the status line and the ".\r\n" of the
    // terminator, and ends with the line end of its last line. Header block
    // and body are cut at the first empty line and lose the extra dot of every
    // line that begins with one, in one pass over the bytes.
    const std::size_t begin = statusLength;
    const std::size_t end = text.size() - 3;
    const std::size_t separator = text.find("\r\n\r\n", begin);
    message.m_headerText.clear();
    message.m_body.clear();
    if (separator != std::string::npos && separator + 4 <= end)
    {
        CInternetMessage::AppendUnstuffedLines(message.m_headerText,
                                               std::string_view(text).substr(begin, separator - begin));
        CInternetMessage::KeepUnstuffedLines(text, separator + 4, end);
        message.m_body = std::move(text);
    }
    else if (text.compare(begin, 2, "\r\n") == 0)
    {
        // No headers at all: the empty line comes first.
        CInternetMessage::KeepUnstuffedLines(text, begin + 2, end);
        message.m_body = std::move(text);
    }
    else
    {
        // Headers only, with no empty line after them.
        const bool lineEnd = end >= begin + 2 && text.compare(end - 2, 2, "\r\n") == 0;
        CInternetMessage::AppendUnstuffedLines(
            message.m_headerText, std::string_view(text).substr(begin, (lineEnd ? end - 2 : end) - begin));
    }
    message.ParseHeaders();
    return true;
}

bool CPop3Client::DeleteMessage(int number)
{
    m_connection.Send("DELE " + std::to_string(number) + "\r\n");
    return CheckReply(POP3_DELETE);
}

bool CPop3Client::Disconnect()
{
    if (!m_connected)
        return true;
    m_connection.Send("QUIT\r\n");
    const bool ok = CheckReply(POP3_QUIT);
    m_connection.Close();
    m_connected = false;
    return ok;
}

bool CPop3Client::Rset()
{
    m_connection.Send("RSET\r\n");
    return CheckReply(POP3_RESET);
}

void CPop3Client::Abort()
{
    m_connection.Close();
    m_connected = false;
}
