#include "mail/SettingsDiscovery.h"

#include "mail/AutoconfigXml.h"
#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/net/DnsLookup.h"
#include "platform/net/HttpsGet.h"
#include "platform/net/TcpSocket.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{

using Clock = std::chrono::steady_clock;

// What is left of the whole search, and the limit for the next lookup.
class CDeadline
{
  public:
    CDeadline(const DiscoveryOptions& options)
        : m_end(Clock::now() + options.wholeLimit), m_lookup(options.lookupLimit), m_stop(options.stop)
    {
    }
    bool Over() const { return m_stop.StopRequested() || Clock::now() >= m_end; }
    std::chrono::milliseconds NextLimit() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - Clock::now());
        return std::max(std::chrono::milliseconds(1), std::min(left, m_lookup));
    }

  private:
    Clock::time_point m_end;
    std::chrono::milliseconds m_lookup;
    platform::StopToken m_stop;
};

// The server text the dialogs take for an autoconfig server with TLS; "" for
// one without, or of a type the program does not speak.
std::string ServerTextOf(const AutoconfigServer& server)
{
    const bool tls = server.socketType == "SSL" || server.socketType == "TLS";
    const bool startTls = server.socketType == "STARTTLS";
    if ((!tls && !startTls) || server.hostname.empty() || server.port == 0)
        return {};
    const char* scheme = nullptr;
    if (server.type == "imap")
        scheme = tls ? "imaps://" : "imap+starttls://";
    else if (server.type == "pop3")
        scheme = tls ? "pop3s://" : "pop3+stls://";
    else if (server.type == "smtp")
        scheme = tls ? "smtps://" : "smtp+starttls://";
    if (scheme == nullptr)
        return {};
    return scheme + server.hostname + ":" + std::to_string(server.port);
}

// How the server takes a login, of the ways the program knows; "" for none.
std::string AuthOf(const AutoconfigServer& server)
{
    if (server.authentication.empty())
        return "password";
    for (const std::string& way : server.authentication)
    {
        if (way == "password-cleartext" || way == "plain" || way == "password-encrypted")
            return "password";
        if (way == "OAuth2")
            return "oauth2";
    }
    return {};
}

// The first server of the list with TLS and a login the program knows.
const AutoconfigServer* FirstUsable(const std::vector<AutoconfigServer>& servers, bool& plainSeen)
{
    for (const AutoconfigServer& server : servers)
    {
        if (ServerTextOf(server).empty())
        {
            plainSeen = plainSeen || server.socketType == "plain";
            continue;
        }
        if (!AuthOf(server).empty())
            return &server;
    }
    return nullptr;
}

class CSearch
{
  public:
    CSearch(const std::string& address, const DiscoveryOptions& options)
        : m_address(address), m_options(options), m_deadline(options), m_dns(options.lookupLimit)
    {
    }

    DiscoveredSettings Run()
    {
        const std::size_t at = m_address.rfind('@');
        if (at == std::string::npos || at + 1 >= m_address.size())
            return m_found;
        const std::string domain = platform::ToLowerAscii(m_address.substr(at + 1));
        if (TryDomain(domain))
            return m_found;
        // Hosted mail: the domain's MX host belongs to a provider that publishes its settings.
        for (const std::string& mxDomain : MxDomains(domain))
        {
            if (m_deadline.Over())
                break;
            if (TryDomain(mxDomain))
            {
                m_found.throughMx = true;
                return m_found;
            }
        }
        return m_found;
    }

  private:
    bool TryDomain(const std::string& domain)
    {
        if (FromProviderList(domain))
            return true;
        const std::string query = "?emailaddress=" + m_address;
        const std::pair<DiscoverySource, std::string> files[] = {
            {DiscoverySource::Autoconfig, "https://autoconfig." + domain + "/mail/config-v1.1.xml" + query},
            {DiscoverySource::WellKnown,
             "https://" + domain + "/.well-known/autoconfig/mail/config-v1.1.xml" + query},
            {DiscoverySource::SharedDatabase, m_options.sharedDatabase + domain},
        };
        for (const auto& [source, url] : files)
        {
            if (m_deadline.Over())
                return false;
            if (FromAutoconfig(source, url, domain))
                return true;
        }
        return !m_deadline.Over() && FromSrv(domain);
    }

    bool FromProviderList(const std::string& domain)
    {
        for (const auto& [known, name] : m_options.providerDomains)
        {
            if (known != domain)
                continue;
            for (const MailProvider& provider : m_options.providers)
            {
                if (provider.name != name || provider.ByHand())
                    continue;
                m_found.source = DiscoverySource::ProviderList;
                m_found.domain = domain;
                m_found.provider = provider.name;
                m_found.incoming = provider.receive;
                m_found.outgoing = provider.smtp;
                m_found.login = m_address;
                m_found.auth = provider.login == ProviderLogin::NoPassword    ? "oauth2"
                               : provider.login == ProviderLogin::AppPassword ? "app-password"
                                                                              : "password";
                return true;
            }
        }
        return false;
    }

    bool FromAutoconfig(DiscoverySource source, const std::string& address, const std::string& domain)
    {
        const std::optional<platform::HttpsUrl> url = platform::HttpsUrl::Parse(address);
        if (!url)
            return false;
        platform::HttpsGetOptions get;
        const platform::SocketLimits limits{m_deadline.NextLimit(), m_deadline.NextLimit()};
        get.sockets = platform::TcpSocketFactory(limits);
        get.stop = m_options.stop;
        if (m_dns.HasOwnServer())
            get.addressOf = [this](const std::string& host) { return AddressOf(host); };
        const platform::HttpsResponse response = platform::HttpsGet(*url, get);
        if (!response.Ok())
            return false;
        const AutoconfigDocument document = ParseAutoconfig(response.body);
        bool plain = false;
        const AutoconfigServer* incoming = FirstUsable(document.incoming, plain);
        const AutoconfigServer* outgoing = FirstUsable(document.outgoing, plain);
        if (incoming == nullptr || outgoing == nullptr)
        {
            m_found.refusedPlain = m_found.refusedPlain || plain;
            return false;
        }
        m_found.source = source;
        m_found.domain = domain;
        m_found.incoming = ServerTextOf(*incoming);
        m_found.outgoing = ServerTextOf(*outgoing);
        m_found.login =
            FillInLogin(incoming->username.empty() ? "%EMAILADDRESS%" : incoming->username, m_address);
        m_found.auth = AuthOf(*incoming);
        return true;
    }

    bool FromSrv(const std::string& domain)
    {
        const auto first = [this](const std::string& name, const char* scheme) -> std::string
        {
            if (m_deadline.Over())
                return {};
            for (const platform::SrvRecord& record : m_dns.Srv(name))
            {
                // "." as the target: the service is not offered.
                if (!record.target.empty() && record.port != 0)
                    return scheme + platform::ToLowerAscii(record.target) + ":" + std::to_string(record.port);
            }
            return {};
        };
        std::string outgoing = first("_submissions._tcp." + domain, "smtps://");
        if (outgoing.empty())
            outgoing = first("_submission._tcp." + domain, "smtp+starttls://");
        std::string incoming = first("_imaps._tcp." + domain, "imaps://");
        if (incoming.empty())
            incoming = first("_pop3s._tcp." + domain, "pop3s://");
        if (incoming.empty() || outgoing.empty())
            return false;
        m_found.source = DiscoverySource::Srv;
        m_found.domain = domain;
        m_found.incoming = incoming;
        m_found.outgoing = outgoing;
        m_found.login = m_address;
        m_found.auth = "password";
        return true;
    }

    // The domains to try for the MX host: without its first label, then its
    // last two labels (mx1.mail.provider.example: mail.provider.example,
    // provider.example).
    std::vector<std::string> MxDomains(const std::string& domain) const
    {
        std::vector<std::string> domains;
        for (const platform::MxRecord& mx : m_dns.Mx(domain))
        {
            const std::string host = platform::ToLowerAscii(mx.exchange);
            const std::size_t dot = host.find('.');
            if (dot == std::string::npos)
                continue;
            const auto add = [&domains, &domain](const std::string& candidate)
            {
                if (candidate.find('.') != std::string::npos && candidate != domain &&
                    std::find(domains.begin(), domains.end(), candidate) == domains.end())
                    domains.push_back(candidate);
            };
            add(host.substr(dot + 1));
            const std::size_t last = host.rfind('.');
            const std::size_t before = last == 0 ? std::string::npos : host.rfind('.', last - 1);
            add(before == std::string::npos ? host : host.substr(before + 1));
            break; // the most preferred host tells
        }
        return domains;
    }

    std::string AddressOf(const std::string& host) const
    {
        const std::vector<std::string> addresses = m_dns.AddressesFromOwnServer(host);
        return addresses.empty() ? std::string() : addresses.front();
    }

    const std::string& m_address;
    const DiscoveryOptions& m_options;
    CDeadline m_deadline;
    platform::CDnsLookup m_dns;
    DiscoveredSettings m_found;
};

} // namespace

std::string SharedDatabaseAddress()
{
    const char* address = std::getenv("VIMLO_AUTOCONFIG_DATABASE");
    return address != nullptr && *address != '\0' ? address : DiscoveryOptions().sharedDatabase;
}

std::vector<std::pair<std::string, std::string>> ParseMailDomains(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> domains;
    platform::ForEachLine(text,
                          [&domains](std::string_view line)
                          {
                              line = platform::Trim(line);
                              const std::size_t bar = line.find('|');
                              if (line.empty() || line.front() == '#' || bar == std::string_view::npos)
                                  return true;
                              const std::string name(platform::Trim(line.substr(bar + 1)));
                              std::istringstream words{std::string(line.substr(0, bar))};
                              for (std::string domain; words >> domain;)
                                  domains.emplace_back(platform::ToLowerAscii(domain), name);
                              return true;
                          });
    return domains;
}

std::vector<std::pair<std::string, std::string>> LoadMailDomains(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return ParseMailDomains(text.str());
}

DiscoveredSettings DiscoverMailSettings(const std::string& address, const DiscoveryOptions& options)
{
    return CSearch(address, options).Run();
}

const char* DiscoverySourceName(DiscoverySource source)
{
    switch (source)
    {
    case DiscoverySource::None:
        return "none";
    case DiscoverySource::ProviderList:
        return "provider-list";
    case DiscoverySource::Autoconfig:
        return "autoconfig";
    case DiscoverySource::WellKnown:
        return "well-known";
    case DiscoverySource::SharedDatabase:
        return "shared-database";
    case DiscoverySource::Srv:
        return "srv";
    }
    return "none";
}

std::string DiscoveryText(const DiscoveredSettings& found)
{
    if (!found.Found())
        return found.refusedPlain
                   ? "Fant bare innstillinger uten kryptering for adressen. De brukes ikke: skriv "
                     "inn serverne selv."
                   : "Fant ingen innstillinger for adressen. Skriv inn serverne som tilbyderen oppgir.";
    std::string where;
    switch (found.source)
    {
    case DiscoverySource::ProviderList:
        where = "fra listen over tilbydere (" + found.provider + ")";
        break;
    case DiscoverySource::Autoconfig:
    case DiscoverySource::WellKnown:
        where = "hos " + found.domain;
        break;
    case DiscoverySource::SharedDatabase:
        where = "i den felles listen over e-postinnstillinger (" + found.domain + ")";
        break;
    case DiscoverySource::Srv:
        where = "i DNS for " + found.domain;
        break;
    case DiscoverySource::None:
        break;
    }
    return "Innstillingene er funnet " + where + ". Brukernavnet er " + found.login + ".";
}
