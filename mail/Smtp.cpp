#include "mail/Smtp.h"

#include "mail/MailLimits.h"

#include <algorithm>
#include <cctype>

#include <unistd.h>

namespace
{

struct ExpectedReply
{
    int code;
    const char* error;
};

const ExpectedReply kExpected[] = {
    {250, "SMTP server error"},
    {220, "SMTP server not available"},
    {354, "SMTP server not ready for data"},
    {221, "SMTP server didn't terminate session"},
};

// A line "123-..." announces more lines; any other line ends the reply.
bool IsContinuation(const std::string& line)
{
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == '-';
}

// The number in the reply's first three characters, leading spaces skipped;
// 0 when they hold none.
int ReplyCode(const std::string& reply)
{
    const std::size_t end = std::min<std::size_t>(3, reply.size());
    std::size_t i = 0;
    while (i < end && std::isspace(static_cast<unsigned char>(reply[i])))
        ++i;
    int code = 0;
    for (; i < end && std::isdigit(static_cast<unsigned char>(reply[i])); ++i)
        code = code * 10 + (reply[i] - '0');
    return code;
}

std::string LocalHostName()
{
    char name[81] = {};
    if (gethostname(name, 80) != 0 || name[0] == '\0')
        return "localhost";
    name[80] = '\0';
    std::string result = name;
    // A host name never holds these; if one did, it must not break the command.
    if (HasLineBreak(result))
        return "localhost";
    return result;
}

} // namespace

CSMTP::CSMTP(const std::string& serverName, unsigned port) : m_port(port), m_serverName(serverName) {}

CSMTP::~CSMTP()
{
    if (m_connected)
        Disconnect();
}

bool CSMTP::ReadReply(SmtpReplyKind kind)
{
    if (!m_connection.IsOpen())
    {
        m_lastError = "Socket Error";
        return false;
    }

    // Gather the whole reply: a multi-line reply ends with the line whose code
    // is followed by a space.
    std::string first;
    std::size_t total = 0;
    for (;;)
    {
        std::string line;
        const auto status = m_connection.ReadLine(line, m_connection.ReplyLimit() - total);
        if (status != ReplyReader::Status::Ok)
        {
            m_lastError = status == ReplyReader::Status::TooLong ? "Server reply too long" : "Socket Error";
            // The rest of the reply would be read as the next one.
            m_connection.Abandon();
            return false;
        }
        total += line.size();
        if (first.empty())
            first = line;
        if (!IsContinuation(line))
            break;
    }

    const int code = ReplyCode(first);
    if (code == kExpected[kind].code)
        return true;
    m_lastError = std::to_string(code) + ":" + kExpected[kind].error;
    return false;
}

bool CSMTP::Connect()
{
    if (m_connected)
        return true;

    if (!m_connection.Open(m_serverName, m_port, m_lastError))
        return false;
    if (!ReadReply(SMTP_CONNECT))
    {
        m_lastError = "Server didn't respond.";
        m_connection.Close();
        return false;
    }

    m_connection.Send("HELO " + LocalHostName() + "\r\n");
    if (!ReadReply(SMTP_GENERAL))
    {
        m_connection.Close();
        return false;
    }
    m_connected = true;
    return true;
}

bool CSMTP::SendMail(CInternetMessage& message)
{
    if (!m_connected)
    {
        m_lastError = "Must be connected";
        return false;
    }
    if (message.GetRecipientCount() == 0)
    {
        m_lastError = "No recipient";
        return false;
    }

    // Addresses go into commands and header lines; a line break in one of them
    // (or in a name or the subject) would let the rest pass as commands.
    bool lineBreakInAddress = HasLineBreak(message.m_sender);
    bool lineBreakInHeader = HasLineBreak(message.m_subject);
    for (int i = 0; i < message.GetRecipientCount(); ++i)
    {
        std::string address, name;
        message.GetRecipient(address, name, i);
        lineBreakInAddress = lineBreakInAddress || HasLineBreak(address);
        lineBreakInHeader = lineBreakInHeader || HasLineBreak(name);
    }
    if (lineBreakInAddress)
    {
        m_lastError = "Line break in e-mail address";
        return false;
    }
    if (lineBreakInHeader)
    {
        m_lastError = "Line break in recipient name or subject";
        return false;
    }

    if (!PrepareMessage(message))
        return false;
    return TransmitMessage(message);
}

bool CSMTP::PrepareMessage(CInternetMessage& message)
{
    if (!message.BuildHeaders())
        return false;
    if (message.m_body.size() < 2 || message.m_body.compare(message.m_body.size() - 2, 2, "\r\n") != 0)
        message.m_body += "\r\n";
    message.StuffDots();
    return true;
}

bool CSMTP::TransmitMessage(CInternetMessage& message)
{
    if (!m_connected)
    {
        m_lastError = "Must be connected";
        return false;
    }

    m_connection.Send("MAIL From: <" + message.m_sender + ">\r\n");
    if (!ReadReply(SMTP_GENERAL))
        return false;

    // A refused recipient does not stop the transfer; its text stays in
    // m_lastError.
    for (int i = 0; i < message.GetRecipientCount(); ++i)
    {
        std::string address, name;
        message.GetRecipient(address, name, i);
        m_connection.Send("RCPT TO: <" + address + ">\r\n");
        ReadReply(SMTP_GENERAL);
    }

    m_connection.Send("DATA\r\n");
    if (!ReadReply(SMTP_DATA))
        return false;

    // Headers, our mailer line, the empty line, the body and the end mark, in
    // one write.
    static const std::string kMailer = "X-Mailer: CSMTP class for MFC\r\n";
    std::string data;
    data.reserve(message.m_headerText.size() + kMailer.size() + 2 + message.m_body.size() + 5);
    data += message.m_headerText;
    data += kMailer;
    data += "\r\n";
    data += message.m_body;
    data += "\r\n.\r\n";
    m_connection.Send(data);
    return ReadReply(SMTP_GENERAL);
}

bool CSMTP::Disconnect()
{
    if (!m_connected)
        return true;
    m_connection.Send("QUIT\r\n");
    const bool ok = ReadReply(SMTP_QUIT);
    m_connection.Close();
    m_connected = false;
    return ok;
}
