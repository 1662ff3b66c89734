#include "mail/Pop3Client.h"

#include "mail/BearerSasl.h"
#include "mail/MailLimits.h"
#include "platform/AsciiText.h"
#include "platform/Base64.h"
#include "platform/Clock.h"
#include "platform/Memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>

namespace
{

// What a step's -ERR means.
const MailError kStepErrors[] = {
    {MailErrorKind::Connect, "Server didn't connect"},
    {MailErrorKind::Login, "Bad user name"},
    {MailErrorKind::Login, "Invalid username/password combination"},
    {MailErrorKind::Refused, "STATus couldn't be retrieved"},
    {MailErrorKind::Refused, "RETRieve failed"},
    {MailErrorKind::Refused, "Could not DELEte message"},
    {MailErrorKind::Refused, "Error while QUITting"},
    {MailErrorKind::Refused, "Could not RESET the session"},
    {MailErrorKind::Refused, "Could not LIST the message"},
    {MailErrorKind::Refused, "Could not read the message's headers"},
    {MailErrorKind::Refused, "Unique ids (UIDL) not available"},
    {MailErrorKind::Refused, "Capabilities (CAPA) not available"},
    {MailErrorKind::TokenRefused, "POP3 server refused the OAuth token"},
};

// What each step answers, to name it when the reply makes no sense.
const char* const kStepNames[] = {"greeting", "USER", "PASS", "STAT", "RETR", "DELE", "QUIT",
                                  "RSET",     "LIST", "TOP",  "UIDL", "CAPA", "AUTH"};

static_assert(std::size(kStepErrors) == POP3_AUTH + 1 && std::size(kStepNames) == POP3_AUTH + 1);

// The buffer for a message starts at most this large, whatever the server
// announces; it grows as the bytes arrive. Large enough that a message of a
// few megabytes, as children's mail with pictures is, is read without being
// copied on the way (every copy touches fresh pages, which is slow).
constexpr std::size_t kLargestSizeHint = 4 * 1024 * 1024;

const std::string kTerminator = "\r\n.\r\n";

// The size a "+OK 2101 octets" status line announces, as a hint for the
// buffer; 0 when it gives none.
std::size_t AnnouncedSize(const std::string& status)
{
    std::size_t size = 0;
    for (std::size_t i = 4; i < status.size() && i < 14 && status[i] >= '0' && status[i] <= '9'; ++i)
        size = size * 10 + static_cast<std::size_t>(status[i] - '0');
    return size;
}

// The decimal number that starts at `pos` in `text`, moving `pos` past it;
// none when no digit is there or the number goes beyond `limit`.
std::optional<std::uint64_t> ReadNumber(std::string_view text, std::size_t& pos, std::uint64_t limit)
{
    const std::size_t start = pos;
    std::uint64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
    {
        value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        if (value > limit)
            return std::nullopt;
    }
    if (pos == start)
        return std::nullopt;
    return value;
}

// Whether the lines of a CAPA reply (from its status line to the dot) name
// STLS, in any case.
bool OffersStls(std::string_view capabilities)
{
    for (std::size_t line = 0; line < capabilities.size();)
    {
        std::size_t end = capabilities.find("\r\n", line);
        if (end == std::string_view::npos)
            end = capabilities.size();
        std::string_view name = capabilities.substr(line, end - line);
        name = name.substr(0, name.find(' '));
        const bool stls = name.size() == 4 && std::equal(name.begin(), name.end(), "STLS",
                                                         [](char a, char b) { return (a & ~0x20) == b; });
        if (stls)
            return true;
        line = end + 2;
    }
    return false;
}

// The mechanisms on CAPA's SASL line (RFC 5034), as written.
std::vector<std::string> SaslMechanisms(std::string_view capabilities)
{
    std::vector<std::string> mechanisms;
    for (std::size_t line = 0; line < capabilities.size();)
    {
        std::size_t end = capabilities.find("\r\n", line);
        if (end == std::string_view::npos)
            end = capabilities.size();
        const std::string words(capabilities.substr(line, end - line));
        if (platform::ToUpperAscii(words.substr(0, 5)) == "SASL ")
        {
            std::size_t word = 5;
            while (word < words.size())
            {
                const std::size_t next = std::min(words.find(' ', word), words.size());
                if (next > word)
                    mechanisms.push_back(words.substr(word, next - word));
                word = next + 1;
            }
        }
        line = end + 2;
    }
    return mechanisms;
}

// Larger than any message, small enough that ReadNumber cannot overflow.
constexpr std::uint64_t kLargestSize = std::uint64_t(1) << 60;

UsableServer Pop3Server(const std::string& serverText)
{
    UsableServer server;
    // An IMAP server text is for the IMAP client; POP3 must not talk to it.
    server.usable =
        ParseServerText(serverText, MailProtocol::Pop3, server.server) == ServerTextProblem::None &&
        !server.server.imap;
    return server;
}

} // namespace

CPop3Client::CPop3Client(const std::string& serverName, unsigned port, const std::string& login,
                         const std::string& password)
    : MailClient(serverName, port), m_login(login), m_password(password)
{
}

CPop3Client::CPop3Client(const std::string& serverText, const std::string& login, const std::string& password)
    : MailClient(Pop3Server(serverText)), m_login(login), m_password(password)
{
    m_startTlsWhenOffered = m_security == MailSecurity::Plain;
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
    return ReadStatusLine() && JudgeReply(step);
}

bool CPop3Client::ReadStatusLine()
{
    if (!m_connection.IsOpen())
    {
        m_lastError = m_connection.Broken();
        return false;
    }
    // The whole status line, however it is split across receives. A server
    // that hangs up has not said yes.
    const auto status = m_connection.ReadLine(m_lastReply, m_connection.ReplyLimit());
    if (status != ReplyReader::Status::Ok)
    {
        m_lastReply.clear();
        m_lastError = status == ReplyReader::Status::TooLong
                          ? MailError{MailErrorKind::TooLong, "Server reply too long"}
                          : m_connection.Broken();
        m_connection.Abandon();
        return false;
    }
    return true;
}

bool CPop3Client::JudgeReply(Pop3Step step)
{
    if (m_lastReply.compare(0, 4, "-ERR") == 0)
    {
        m_lastError = kStepErrors[step];
        return false;
    }
    if (m_lastReply.compare(0, 3, "+OK") != 0)
    {
        // Neither yes nor no: the server is not speaking POP3, or not to us
        // about this command. Nothing it sends after it can be trusted.
        m_lastError = {MailErrorKind::Protocol,
                       std::string("Unexpected server reply to ") + kStepNames[step]};
        m_connection.Abandon();
        return false;
    }
    return true;
}

bool CPop3Client::IsSessionLost() const
{
    return !m_connection.IsUsable();
}

ReplyReader::Status CPop3Client::ReadMultiLine(std::string& text)
{
    const std::size_t statusLength = m_lastReply.size();
    text.append(m_lastReply);
    const auto status = m_connection.ReadThrough(text, kTerminator, statusLength >= 2 ? statusLength - 2 : 0,
                                                 m_connection.ReplyLimit());
    if (status == ReplyReader::Status::TooLong)
    {
        // Read the rest and drop it, so that the session goes on: giving it
        // up would lose the deletions made earlier in it, and the next fetch
        // would store those messages a second time.
        const bool whole =
            text.size() >= kTerminator.size() &&
            text.compare(text.size() - kTerminator.size(), kTerminator.size(), kTerminator) == 0;
        if (whole || m_connection.SkipThrough(kTerminator, text) == ReplyReader::Status::Ok)
            return ReplyReader::Status::TooLong;
    }
    if (status != ReplyReader::Status::Ok)
    {
        // What is left of the reply must not be read as the next one.
        m_connection.Abandon();
        return ReplyReader::Status::Broken;
    }
    return status;
}

bool CPop3Client::Connect()
{
    if (m_connected)
        return true;

    // A line break would end USER or PASS early and send the rest as a command.
    if (HasLineBreak(m_login) || HasLineBreak(m_password) ||
        (!m_accessToken.empty() && !IsBearerSafe(m_login, m_accessToken)))
    {
        m_lastError = {MailErrorKind::Input, "Line break in login or password"};
        return false;
    }

    if (!OpenConnection())
        return false;

    bool ok = CheckReply(POP3_GREETING);
    if (!ok && m_lastError.kind == MailErrorKind::Socket && !m_connection.ClosedByServer())
        m_lastError.kind = MailErrorKind::NoGreeting;
    if (ok && m_security == MailSecurity::StartTls)
        ok = StartTls();
    else if (ok && m_startTlsWhenOffered)
        ok = StartTlsWhenOffered();
    const bool bearer = !m_accessToken.empty();
    if (ok && bearer)
        ok = LoginWithToken();
    if (ok && !bearer)
    {
        m_connection.Send("USER " + m_login + "\r\n");
        ok = CheckReply(POP3_USER);
    }
    if (ok && !bearer)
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
        // Only a clear yes starts TLS; anything else could be a reply meant
        // for another command.
        if (m_lastError.kind != MailErrorKind::Socket && m_lastError.kind != MailErrorKind::TooLong)
            m_lastError = {MailErrorKind::Tls, "POP3 server refused STLS", platform::NetError::NoStartTls};
        return false;
    }
    return m_connection.StartTls(m_serverName, m_lastError);
}

bool CPop3Client::Capabilities(std::string& lines)
{
    m_connection.Send("CAPA\r\n");
    if (!CheckReply(POP3_CAPA))
        return false;
    std::string capabilities;
    const auto status = ReadMultiLine(capabilities);
    if (status != ReplyReader::Status::Ok)
    {
        m_lastError = status == ReplyReader::Status::TooLong
                          ? MailError{MailErrorKind::TooLong, "Server reply too long"}
                          : m_connection.Broken();
        return false;
    }
    const std::size_t first = m_lastReply.size(); // after the status line
    lines = capabilities.substr(first, capabilities.size() - first - 3);
    return true;
}

bool CPop3Client::StartTlsWhenOffered()
{
    const MailError before = m_lastError;
    std::string capabilities;
    if (!Capabilities(capabilities))
    {
        // A refusal is a server from before CAPA, which has no STLS either:
        // nothing has failed.
        if (m_lastError.kind != MailErrorKind::Refused)
            return false;
        m_lastError = before;
        return true;
    }
    if (!OffersStls(capabilities))
        return true;
    return StartTls();
}

bool CPop3Client::LoginWithToken()
{
    if (!m_connection.IsSecure())
    {
        m_lastError = {MailErrorKind::Tls, "No TLS: token not sent", platform::NetError::NoStartTls};
        return false;
    }
    std::string capabilities;
    if (!Capabilities(capabilities))
    {
        if (m_lastError.kind == MailErrorKind::Refused)
            m_lastError = {MailErrorKind::Login, "POP3 server offers no OAuth login (no CAPA)"};
        return false;
    }
    const BearerMechanism mechanism = ChooseBearerMechanism(SaslMechanisms(capabilities));
    if (mechanism == BearerMechanism::None)
    {
        m_lastError = {MailErrorKind::Login, "POP3 server offers no OAuth login (OAUTHBEARER, XOAUTH2)"};
        return false;
    }
    const std::string name = BearerMechanismName(mechanism);
    const std::string response =
        BearerInitialResponse(mechanism, m_login, m_serverName, m_port, m_accessToken);
    m_connection.SendSecret("AUTH " + name + " " + platform::EncodeBase64(response) + "\r\n",
                            "AUTH " + name + " ***\r\n");
    if (!ReadStatusLine())
        return false;
    // "+ " and the server's error in JSON: our answer, then its -ERR.
    if (m_lastReply.compare(0, 1, "+") == 0 && m_lastReply.compare(0, 3, "+OK") != 0)
    {
        m_connection.Send(platform::EncodeBase64(BearerErrorAnswer(mechanism)) + "\r\n");
        if (!ReadStatusLine())
            return false;
    }
    return JudgeReply(POP3_AUTH);
}

int CPop3Client::GetMessageCount()
{
    m_connection.Send("STAT\r\n");
    if (!CheckReply(POP3_STAT))
        return -1;

    std::size_t digit = m_lastReply.find_first_of("0123456789");
    if (digit == std::string::npos)
        return -1;
    // More than INT_MAX: no server holds that many, the reply is nonsense.
    const std::optional<std::uint64_t> count = ReadNumber(m_lastReply, digit, INT_MAX);
    return count ? static_cast<int>(*count) : -1;
}

bool CPop3Client::RetrieveMessage(int number, CInternetMessage& message)
{
    m_connection.Send("RETR " + std::to_string(number) + "\r\n");
    if (!CheckReply(POP3_RETRIEVE))
        return false;

    // Collect from the status line on up to the line that holds a single dot.
    // The buffer starts with room for what the server announces, but not for
    // more than a modest size: the announcement is only the server's word.
    const std::size_t statusLength = m_lastReply.size();
    std::string text;
    text.reserve(std::min(statusLength + std::min(AnnouncedSize(m_lastReply), kLargestSizeHint) + 1024,
                          m_connection.ReplyLimit() + 1));
    platform::PrefaultForWriting(text.data(), text.capacity());
    const auto status = ReadMultiLine(text);
    if (status == ReplyReader::Status::TooLong)
    {
        m_lastError = {MailErrorKind::TooLarge, "Message too large"};
        return false;
    }
    if (status != ReplyReader::Status::Ok)
    {
        m_lastError = m_connection.Broken();
        return false;
    }

    // The message lies between the status line and the ".\r\n" of the
    // terminator, and ends with the line end of its last line.
    const std::size_t end = text.size() - 3;
    message.FromWire(std::move(text), statusLength, end, WireLines::DotStuffed);
    // A large body that grew past what it holds gives the rest back.
    if (message.m_body.capacity() - message.m_body.size() >
        std::max<std::size_t>(64 * 1024, message.m_body.size() / 2))
        message.m_body.shrink_to_fit();
    return true;
}

bool CPop3Client::GetMessageSize(int number, std::uint64_t& size)
{
    m_connection.Send("LIST " + std::to_string(number) + "\r\n");
    if (!CheckReply(POP3_LIST))
        return false;
    // "+OK 2 3370": the message number, then its size in octets.
    std::size_t i = m_lastReply.find_first_of("0123456789");
    if (i == std::string::npos || !ReadNumber(m_lastReply, i, kLargestSize))
        return false;
    i = m_lastReply.find_first_of("0123456789", i);
    if (i == std::string::npos)
        return false;
    const std::optional<std::uint64_t> value = ReadNumber(m_lastReply, i, kLargestSize);
    if (!value)
        return false;
    size = *value;
    return true;
}

bool CPop3Client::GetMessageSender(int number, std::string& sender)
{
    m_connection.Send("TOP " + std::to_string(number) + " 0\r\n");
    if (!CheckReply(POP3_TOP))
        return false;
    std::string text;
    if (ReadMultiLine(text) != ReplyReader::Status::Ok)
    {
        m_lastError = IsSessionLost() ? m_connection.Broken() : kStepErrors[POP3_TOP];
        return false;
    }
    CInternetMessage headers;
    const std::size_t begin = m_lastReply.size(); // after the status line
    // The headers end at the empty line, or where the terminator's dot line
    // begins.
    const std::size_t end = std::min(text.find("\r\n\r\n", begin), text.size() - 3);
    if (end > begin)
        CInternetMessage::AppendUnstuffedLines(headers.m_headerText,
                                               std::string_view(text).substr(begin, end - begin));
    headers.ParseHeaders();
    if (headers.m_sender.empty())
        return false;
    sender = headers.m_sender;
    return true;
}

bool CPop3Client::GetUniqueIds(std::map<int, std::string>& ids)
{
    m_connection.Send("UIDL\r\n");
    if (!CheckReply(POP3_UIDL))
        return false;
    std::string text;
    if (ReadMultiLine(text) != ReplyReader::Status::Ok)
    {
        m_lastError = IsSessionLost() ? m_connection.Broken() : kStepErrors[POP3_UIDL];
        return false;
    }
    // One line "number id" a message, between the status line and the dot.
    ids.clear();
    const std::size_t last = text.size() - 3;
    for (std::size_t line = m_lastReply.size(); line < last;)
    {
        const std::size_t end = text.find("\r\n", line);
        const std::string_view row = std::string_view(text).substr(line, end - line);
        line = end + 2;
        std::size_t space = 0;
        const std::optional<std::uint64_t> number = ReadNumber(row, space, INT_MAX);
        if (!number || *number == 0 || space + 1 >= row.size() || row[space] != ' ')
            continue;
        const std::string_view id = row.substr(space + 1);
        // An id is one to seventy printable characters without spaces.
        const bool printable = std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 127; });
        if (printable && id.size() <= 70)
            ids.emplace(static_cast<int>(*number), std::string(id));
    }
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
