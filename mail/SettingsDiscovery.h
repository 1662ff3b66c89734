#pragma once
// Finding an address's mail settings the way mail programs do, in this
// order: the shipped provider list (by the address's domain), the domain's
// own autoconfig file (https://autoconfig.DOMAIN/mail/config-v1.1.xml, then
// https://DOMAIN/.well-known/autoconfig/mail/config-v1.1.xml), the public
// autoconfig database mail programs share, the domain's SRV records
// (_submissions, _submission, _imaps, _pop3s), and then the same steps for
// the domain of its MX host. Only settings with TLS are taken: a server with
// a plain password login is passed over. Every lookup has a short time limit
// and the whole search stays within its deadline; it blocks, so it runs off
// the window thread.

#include "mail/MailProviders.h"
#include "platform/net/StopToken.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

enum class DiscoverySource
{
    None,
    ProviderList,
    Autoconfig,     // https://autoconfig.DOMAIN/...
    WellKnown,      // https://DOMAIN/.well-known/...
    SharedDatabase, // the public autoconfig database
    Srv,
};

struct DiscoveredSettings
{
    DiscoverySource source = DiscoverySource::None;
    std::string domain; // the domain the settings were found for (the MX host's for a find through MX)
    bool throughMx = false;
    std::string incoming; // server texts as the dialogs take them (mail/ServerText.h)
    std::string outgoing;
    std::string login;
    std::string auth;     // "password", "app-password" or "oauth2"
    std::string provider; // the provider list's name, when found there
    // Found only with a plain password login, which is not taken.
    bool refusedPlain = false;

    bool Found() const { return source != DiscoverySource::None; }
};

struct DiscoveryOptions
{
    std::vector<MailProvider> providers;
    // The provider list's domains: "domain" to the provider's name.
    std::vector<std::pair<std::string, std::string>> providerDomains;
    // The public database's address, the domain added at its end.
    std::string sharedDatabase = "https://autoconfig.thunderbird.net/v1.1/";
    std::chrono::milliseconds lookupLimit{3000};
    std::chrono::milliseconds wholeLimit{10000};
    platform::StopToken stop;
};

// The public database's address unless VIMLO_AUTOCONFIG_DATABASE names
// another (support, and tests on loopback).
std::string SharedDatabaseAddress();

// The file beside the provider list that names each provider's domains.
inline constexpr char kMailDomainsFile[] = "MailDomains.txt";
// Reads it: "domain domain ... | provider name" a line, "#" for notes.
std::vector<std::pair<std::string, std::string>> ParseMailDomains(std::string_view text);
std::vector<std::pair<std::string, std::string>> LoadMailDomains(const std::string& path);

DiscoveredSettings DiscoverMailSettings(const std::string& address, const DiscoveryOptions& options);

// One line of Norwegian (Windows-1252) that says what was found and where
// from, or that nothing was, for the dialogs.
std::string DiscoveryText(const DiscoveredSettings& found);
// "autoconfig", "well-known", ... for the support command.
const char* DiscoverySourceName(DiscoverySource source);
