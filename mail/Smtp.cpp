#include "mail/Smtp.h"

#include "mail/BearerSasl.h"
#include "mail/MailLimits.h"
#include "platform/AsciiText.h"
#include "platform/Base64.h"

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

// What one line of a reply is: three digits, then a dash when more lines
// follow, or a space and text (or nothing) on the last line. Anything else is
// not SMTP.
enum class ReplyLine
{
    Last,
    More,
    Invalid,
};

ReplyLine KindOfLine(const std::string& line)
{
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    if (end < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
        !std::isdigit(static_cast<unsigned char>(line[1])) ||
        !std::isdigit(static_cast<unsigned char>(line[2])))
        return ReplyLine::Invalid;
    if (end == 3 || line[3] == ' ')
        return ReplyLine::Last;
    return line[3] == '-' ? ReplyLine::More : ReplyLine::Invalid;
}

// The code of a valid reply line.
int ReplyCode(const std::string& line)
{
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// The words of an EHLO line after its code, in capitals: "AUTH=PLAIN LOGIN"
// and "AUTH PLAIN LOGIN" both give AUTH, PLAIN, LOGIN.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = std::min<std::size_t>(4, line.size()); i <= line.size(); ++i)
    {
        const char c = i < line.size() ? line[i] : ' ';
        if (c == ' ' || c == '=' || c == '\r' || c == '\n' || c == '\t')
        {
            if (!word.empty())
                words.push_back(platform::ToUpperAscii(word));
            word.clear();
        }
        else
        {
            word += c;
        }
    }
    return words;
}

bool Offers(const std::vector<std::string>& extensions, const std::string& keyword,
            const std::string& value = "")
{
    for (std::size_t i = 1; i < extensions.size(); ++i) // the first line names the server
    {
        const std::vector<std::string> words = Words(extensions[i]);
        if (words.empty() || words.front() != keyword)
            continue;
        if (value.empty() || std::find(words.begin() + 1, words.end(), value) != words.end())
            return true;
    }
    return false;
}

// The mechanisms named on the EHLO reply's AUTH lines.
std::vector<std::string> AuthMechanisms(const std::vector<std::string>& extensions)
{
    std::vector<std::string> mechanisms;
    for (std::size_t i = 1; i < extensions.size(); ++i)
    {
        const std::vector<std::string> words = Words(extensions[i]);
        if (!words.empty() && words.front() == "AUTH")
            mechanisms.insert(mechanisms.end(), words.begin() + 1, words.end());
    }
    return mechanisms;
}

bool HasEightBitBytes(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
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

UsableServer SmtpServer(const std::string& serverText)
{
    UsableServer server;
    server.usable = ParseServerText(serverText, MailProtocol::Smtp, server.server) == ServerTextProblem::None;
    return server;
}

} // namespace

CSMTP::CSMTP(const std::string& serverName, unsigned port) : MailClient(serverName, port) {}

CSMTP::CSMTP(const std::string& serverText, const std::string& login, const std::string& password)
    : MailClient(SmtpServer(serverText)), m_login(login), m_password(password)
{
    m_startTlsWhenOffered = m_security == MailSecurity::Plain;
}

CSMTP::~CSMTP()
{
    if (m_connected)
        Disconnect();
}

int CSMTP::ReadCode(std::vector<std::string>* lines)
{
    if (!m_connection.IsOpen())
    {
        m_lastError = m_connection.Broken();
        return -1;
    }

    // Gather the whole reply: a multi-line reply ends with the line whose code
    // is followed by a space.
    std::string first;
    std::size_t total = 0;
    if (lines)
        lines->clear();
    for (;;)
    {
        std::string line;
        const auto status = m_connection.ReadLine(line, m_connection.ReplyLimit() - total);
        if (status != ReplyReader::Status::Ok)
        {
            m_lastError = status == ReplyReader::Status::TooLong
                              ? MailError{MailErrorKind::TooLong, "Server reply too long"}
                              : m_connection.Broken();
            // The rest of the reply would be read as the next one.
            m_connection.Abandon();
            return -1;
        }
        const ReplyLine kind = KindOfLine(line);
        if (kind == ReplyLine::Invalid)
        {
            // Whatever the server meant, the replies that follow cannot be
            // told apart from the rest of this one.
            m_lastError = {MailErrorKind::Protocol, "SMTP protocol error"};
            m_connection.Abandon();
            return -1;
        }
        total += line.size();
        if (first.empty())
            first = line;
        if (lines)
            lines->push_back(line);
        if (kind == ReplyLine::Last)
            break;
    }
    return ReplyCode(first);
}

bool CSMTP::ReadReply(SmtpReplyKind kind, std::vector<std::string>* lines)
{
    const int code = ReadCode(lines);
    if (code < 0)
        return false;
    if (code == kExpected[kind].code)
        return true;
    m_lastError = {MailErrorKind::Refused, std::to_string(code) + ":" + kExpected[kind].error};
    return false;
}

bool CSMTP::Connect()
{
    if (m_connected)
        return true;
    if (!OpenConnection())
        return false;
    if (!ReadReply(SMTP_CONNECT))
    {
        // Said as for a refusing greeting; the kind tells that none came.
        const bool silent = m_lastError.kind == MailErrorKind::Socket && !m_connection.ClosedByServer();
        m_lastError = {silent ? MailErrorKind::NoGreeting : MailErrorKind::Connect, "Server didn't respond.",
                       m_lastError.cause};
        m_connection.Close();
        return false;
    }

    m_eightBitMime = false;
    m_loginWithheld = false;
    m_loggedIn = false;
    bool ok;
    if (m_startTlsWhenOffered)
    {
        ok = SecureWhenOffered();
    }
    else if (m_security == MailSecurity::Plain)
    {
        m_connection.Send("HELO " + LocalHostName() + "\r\n");
        ok = ReadReply(SMTP_GENERAL);
    }
    else
    {
        ok = SecureAndLogIn();
    }
    if (!ok)
    {
        m_connection.Close();
        return false;
    }
    m_connected = true;
    return true;
}

bool CSMTP::Ehlo(std::vector<std::string>& extensions)
{
    m_connection.Send("EHLO " + LocalHostName() + "\r\n");
    return ReadReply(SMTP_GENERAL, &extensions);
}

bool CSMTP::SecureAndLogIn()
{
    std::vector<std::string> extensions;
    if (!Ehlo(extensions))
        return false;
    if (m_security == MailSecurity::StartTls)
    {
        if (!Offers(extensions, "STARTTLS"))
        {
            m_lastError = {MailErrorKind::Tls, "SMTP server does not offer STARTTLS",
                           platform::NetError::NoStartTls};
            return false;
        }
        if (!StartTlsAndEhlo(extensions))
            return false;
    }
    m_eightBitMime = Offers(extensions, "8BITMIME");
    return Authenticate(extensions);
}

bool CSMTP::StartTlsAndEhlo(std::vector<std::string>& extensions)
{
    m_connection.Send("STARTTLS\r\n");
    const int code = ReadCode();
    if (code < 0)
        return false;
    if (code != 220)
    {
        m_lastError = {MailErrorKind::Tls, std::to_string(code) + ":SMTP server refused STARTTLS",
                       platform::NetError::NoStartTls};
        return false;
    }
    // What the server said before TLS may have been changed on the way: ask
    // again.
    return m_connection.StartTls(m_serverName, m_lastError) && Ehlo(extensions);
}

bool CSMTP::SecureWhenOffered()
{
    std::vector<std::string> extensions;
    m_connection.Send("EHLO " + LocalHostName() + "\r\n");
    const int code = ReadCode(&extensions);
    if (code < 0)
        return false;
    if (code != kExpected[SMTP_GENERAL].code)
    {
        // A server from before EHLO: HELO as always, and no login.
        m_connection.Send("HELO " + LocalHostName() + "\r\n");
        if (!ReadReply(SMTP_GENERAL))
            return false;
        m_loginWithheld = !m_login.empty() || !m_password.empty();
        return true;
    }
    if (Offers(extensions, "STARTTLS") && !StartTlsAndEhlo(extensions))
        return false;
    m_eightBitMime = Offers(extensions, "8BITMIME");
    if (!m_connection.IsSecure() || !Offers(extensions, "AUTH"))
    {
        // The server takes mail without a login, or says so at MAIL or RCPT.
        m_loginWithheld = !m_connection.IsSecure() && (!m_login.empty() || !m_password.empty());
        return true;
    }
    return Authenticate(extensions);
}

void CSMTP::TellWithheldLogin(const std::vector<std::string>& reply)
{
    if (!m_loginWithheld || m_lastError.kind != MailErrorKind::Refused || reply.empty())
        return;
    // 530 is "authentication required"; 5.7 the class of security and policy
    // refusals ("relay access denied").
    const std::string& line = reply.front();
    const int code = ReplyCode(line);
    if (code == 530 || (code >= 500 && line.size() >= 8 && line.compare(4, 4, "5.7.") == 0))
        m_lastError = {MailErrorKind::Tls, "No TLS: password not sent", platform::NetError::NoStartTls};
}

bool CSMTP::Authenticate(const std::vector<std::string>& extensions)
{
    // Without an account the server may still take mail for its own users.
    if (m_login.empty() && m_password.empty())
        return true;
    if (!m_connection.IsSecure())
    {
        m_lastError = {MailErrorKind::Tls, "No TLS: password not sent", platform::NetError::NoStartTls};
        return false;
    }

    if (!m_accessToken.empty())
        return AuthenticateWithToken(extensions);

    int code;
    if (Offers(extensions, "AUTH", "PLAIN"))
    {
        const std::string credentials = std::string(1, '\0') + m_login + std::string(1, '\0') + m_password;
        m_connection.SendSecret("AUTH PLAIN " + platform::EncodeBase64(credentials) + "\r\n",
                                "AUTH PLAIN ***\r\n");
        code = ReadCode();
    }
    else if (Offers(extensions, "AUTH", "LOGIN"))
    {
        m_connection.Send("AUTH LOGIN\r\n");
        code = ReadCode();
        if (code == 334)
        {
            m_connection.SendSecret(platform::EncodeBase64(m_login) + "\r\n", "***\r\n");
            code = ReadCode();
        }
        if (code == 334)
        {
            m_connection.SendSecret(platform::EncodeBase64(m_password) + "\r\n", "***\r\n");
            code = ReadCode();
        }
    }
    else
    {
        m_lastError = {MailErrorKind::Login, "SMTP server offers no login that Vimlo knows"};
        return false;
    }

    if (code < 0)
        return false;
    if (code == 235)
    {
        m_loggedIn = true;
        return true;
    }
    m_lastError = {MailErrorKind::Login, code == 535 ? std::string("Invalid username/password combination")
                                                     : std::to_string(code) + ":SMTP login failed"};
    return false;
}

bool CSMTP::AuthenticateWithToken(const std::vector<std::string>& extensions)
{
    if (!IsBearerSafe(m_login, m_accessToken))
    {
        m_lastError = {MailErrorKind::Input, "Line break in login or token"};
        return false;
    }
    const BearerMechanism mechanism = ChooseBearerMechanism(AuthMechanisms(extensions));
    if (mechanism == BearerMechanism::None)
    {
        m_lastError = {MailErrorKind::Login, "SMTP server offers no OAuth login (OAUTHBEARER, XOAUTH2)"};
        return false;
    }
    const std::string name = BearerMechanismName(mechanism);
    const std::string response =
        BearerInitialResponse(mechanism, m_login, m_serverName, m_port, m_accessToken);
    m_connection.SendSecret("AUTH " + name + " " + platform::EncodeBase64(response) + "\r\n",
                            "AUTH " + name + " ***\r\n");
    int code = ReadCode();
    // 334 carries the server's error in JSON; after our answer it says no.
    if (code == 334)
    {
        m_connection.Send(platform::EncodeBase64(BearerErrorAnswer(mechanism)) + "\r\n");
        code = ReadCode();
    }
    if (code < 0)
        return false;
    if (code == 235)
        return true;
    m_lastError = {MailErrorKind::TokenRefused,
                   std::to_string(code) + ":SMTP server refused the OAuth token"};
    return false;
}

bool CSMTP::SendMail(CInternetMessage& message)
{
    if (!m_connected)
    {
        m_lastError = {MailErrorKind::Input, "Must be connected"};
        return false;
    }
    if (message.GetRecipientCount() == 0)
    {
        m_lastError = {MailErrorKind::Input, "No recipient"};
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
    for (const std::string& address : message.GetBlindRecipients())
        lineBreakInAddress = lineBreakInAddress || HasLineBreak(address);
    if (lineBreakInAddress)
    {
        m_lastError = {MailErrorKind::Input, "Line break in e-mail address"};
        return false;
    }
    if (lineBreakInHeader)
    {
        m_lastError = {MailErrorKind::Input, "Line break in recipient name or subject"};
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

namespace
{

// Our mailer line, after the headers of every message.
const std::string kMailer = "X-Mailer: CSMTP class for MFC\r\n";

} // namespace

std::string SubmittedMessage(const CInternetMessage& message)
{
    std::string body = message.m_body;
    CInternetMessage::UnstuffDotLines(body);
    // The line end before the final dot is the message's own (RFC 5321 4.1.1.4).
    return message.m_headerText + kMailer + "\r\n" + body + "\r\n";
}

bool CSMTP::TransmitMessage(CInternetMessage& message)
{
    if (!m_connected)
    {
        m_lastError = {MailErrorKind::Input, "Must be connected"};
        return false;
    }

    // 8-bit bytes are declared to a server that takes them as such.
    const bool eightBit =
        m_eightBitMime && (HasEightBitBytes(message.m_headerText) || HasEightBitBytes(message.m_body));
    std::vector<std::string> reply;
    m_connection.Send("MAIL From: <" + message.m_sender + ">" + (eightBit ? " BODY=8BITMIME" : "") + "\r\n");
    if (!ReadReply(SMTP_GENERAL, &reply))
    {
        TellWithheldLogin(reply);
        return false;
    }

    // A refused recipient does not stop the conversation, but the message
    // has not reached everyone it was written to: the send fails, and with
    // the first refusal's text, not with what DATA or the data get after it.
    MailError refusal;
    int taken = 0;
    for (int i = 0; i < message.GetRecipientCount(); ++i)
    {
        std::string address, name;
        message.GetRecipient(address, name, i);
        m_connection.Send("RCPT TO: <" + address + ">\r\n");
        if (ReadReply(SMTP_GENERAL, &reply))
            ++taken;
        else
        {
            TellWithheldLogin(reply);
            if (m_lastError.kind == MailErrorKind::Refused)
                m_lastError.kind = MailErrorKind::Recipient;
            if (refusal.kind == MailErrorKind::None)
                refusal = m_lastError;
        }
    }
    const auto failed = [&]
    {
        if (refusal.kind != MailErrorKind::None)
            m_lastError = refusal;
        return false;
    };
    // The blind copies: one refused is not the letter's failure, it reached
    // whom it was written to. But a copy goes only of a letter that goes.
    bool blindTaken = false;
    for (const std::string& address : message.GetBlindRecipients())
    {
        m_connection.Send("RCPT TO: <" + address + ">\r\n");
        const MailError before = m_lastError;
        if (ReadCode() == 250)
            blindTaken = true;
        m_lastError = before;
    }
    if (blindTaken && taken == 0)
    {
        m_connection.Send("RSET\r\n");
        ReadCode();
        return failed();
    }

    m_connection.Send("DATA\r\n");
    if (!ReadReply(SMTP_DATA))
        return failed();

    // Headers, our mailer line, the empty line, the body and the end mark, in
    // one write.
    std::string data;
    data.reserve(message.m_headerText.size() + kMailer.size() + 2 + message.m_body.size() + 5);
    data += message.m_headerText;
    data += kMailer;
    data += "\r\n";
    data += message.m_body;
    data += "\r\n.\r\n";
    m_connection.Send(data);
    if (!ReadReply(SMTP_GENERAL) || refusal.kind != MailErrorKind::None)
        return failed();
    return true;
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
