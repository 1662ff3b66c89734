#include "mail/ServerText.h"

#include "platform/AsciiText.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace
{

struct Scheme
{
    const char* name;
    MailProtocol protocol;
    MailSecurity security;
    unsigned defaultPort;
    bool imap = false;
};

const Scheme kSchemes[] = {
    {"smtp", MailProtocol::Smtp, MailSecurity::Plain, 25},
    {"smtps", MailProtocol::Smtp, MailSecurity::Tls, 465},
    {"smtp+starttls", MailProtocol::Smtp, MailSecurity::StartTls, 587},
    {"pop3", MailProtocol::Pop3, MailSecurity::Plain, 110},
    {"pop3s", MailProtocol::Pop3, MailSecurity::Tls, 995},
    {"pop3+stls", MailProtocol::Pop3, MailSecurity::StartTls, 110},
    {"imaps", MailProtocol::Pop3, MailSecurity::Tls, 993, true},
    {"imap+starttls", MailProtocol::Pop3, MailSecurity::StartTls, 143, true},
};

bool IsIpv6(const std::string& text)
{
    unsigned char address[16];
    return inet_pton(AF_INET6, text.c_str(), address) == 1;
}

// A DNS name or a dotted IPv4 address: letters, digits, hyphens and dots, with
// no empty label.
bool IsHostName(const std::string& text)
{
    if (text.empty() || text.size() > 253 || text.front() == '.' || text.find("..") != std::string::npos)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_'; });
}

bool ParsePort(const std::string& text, unsigned& port)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long value = std::stoul(text);
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<unsigned>(value);
    return true;
}

// "host", "host:port", "[ipv6]" or "[ipv6]:port". `port` is left alone when
// none is given.
ServerTextProblem ParseAuthority(const std::string& text, std::string& host, unsigned& port, bool& portGiven)
{
    portGiven = false;
    std::string portText;
    if (!text.empty() && text.front() == '[')
    {
        const std::size_t close = text.find(']');
        if (close == std::string::npos)
            return ServerTextProblem::Host;
        host = text.substr(1, close - 1);
        if (!IsIpv6(host))
            return ServerTextProblem::Host;
        const std::string rest = text.substr(close + 1);
        if (rest.empty())
            return ServerTextProblem::None;
        if (rest.front() != ':')
            return ServerTextProblem::Host;
        portText = rest.substr(1);
        portGiven = true;
    }
    else
    {
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        if (colon != std::string::npos)
        {
            portText = text.substr(colon + 1);
            portGiven = true;
        }
        if (!IsHostName(host))
            return ServerTextProblem::Host;
    }
    if (portGiven && !ParsePort(portText, port))
        return ServerTextProblem::Port;
    return ServerTextProblem::None;
}

} // namespace

ServerTextProblem ParseServerText(const std::string& text, MailProtocol protocol, MailServer& server)
{
    if (text.empty())
        return ServerTextProblem::Empty;

    MailServer result;
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd != std::string::npos)
    {
        const std::string name = platform::ToLowerAscii(text.substr(0, schemeEnd));
        const auto scheme =
            std::find_if(std::begin(kSchemes), std::end(kSchemes),
                         [&](const Scheme& s) { return s.protocol == protocol && name == s.name; });
        if (scheme == std::end(kSchemes))
            return ServerTextProblem::Scheme;
        std::string authority = text.substr(schemeEnd + 3);
        if (!authority.empty() && authority.back() == '/')
            authority.pop_back();
        result.port = scheme->defaultPort;
        result.security = scheme->security;
        result.imap = scheme->imap;
        bool portGiven = false;
        const auto problem = ParseAuthority(authority, result.host, result.port, portGiven);
        if (problem != ServerTextProblem::None)
            return problem;
        server = result;
        return ServerTextProblem::None;
    }

    // Without a scheme: a bare IPv6 address, or a host with or without a port.
    result.port = protocol == MailProtocol::Smtp ? 25 : 110;
    if (std::count(text.begin(), text.end(), ':') > 1 && text.front() != '[')
    {
        if (!IsIpv6(text))
            return ServerTextProblem::Host;
        result.host = text;
        server = result;
        return ServerTextProblem::None;
    }
    bool portGiven = false;
    const auto problem = ParseAuthority(text, result.host, result.port, portGiven);
    if (problem != ServerTextProblem::None)
        return problem;
    if (portGiven)
    {
        if (protocol == MailProtocol::Smtp && result.port == 465)
            result.security = MailSecurity::Tls;
        else if (protocol == MailProtocol::Smtp && result.port == 587)
            result.security = MailSecurity::StartTls;
        else if (protocol == MailProtocol::Pop3 && result.port == 995)
            result.security = MailSecurity::Tls;
        else if (protocol == MailProtocol::Pop3 && (result.port == 993 || result.port == 143))
        {
            result.imap = true;
            result.security = result.port == 993 ? MailSecurity::Tls : MailSecurity::StartTls;
        }
    }
    server = result;
    return ServerTextProblem::None;
}

std::string AccountHost(const std::string& receivingServerText)
{
    MailServer server;
    if (ParseServerText(receivingServerText, MailProtocol::Pop3, server) != ServerTextProblem::None)
        return receivingServerText;
    return platform::ToLowerAscii(server.host);
}

std::string ServerTextError(const std::string& text, MailProtocol protocol)
{
    MailServer server;
    const ServerTextProblem problem = ParseServerText(text, protocol, server);
    const std::string start = "Ugyldig tjeneradresse: \xAB" + text + "\xBB. ";
    switch (problem)
    {
    case ServerTextProblem::None:
        return "";
    case ServerTextProblem::Empty:
        return "Ugyldig tjeneradresse: feltet er tomt.";
    case ServerTextProblem::Scheme:
        return start + (protocol == MailProtocol::Smtp
                            ? "Adressen kan begynne med smtp://, smtps:// eller smtp+starttls://."
                            : "Adressen kan begynne med pop3://, pop3s://, pop3+stls://, imaps:// eller "
                              "imap+starttls://.");
    case ServerTextProblem::Host:
        return start + "Tjenerens navn er ikke gyldig.";
    case ServerTextProblem::Port:
        return start + "Portnummeret m\xE5 v\xE6re et tall fra 1 til 65535.";
    }
    return start;
}
