#include "DiscoverCommand.h"

#include "mail/SettingsDiscovery.h"
#include "platform/Windows1252.h"

#include <iostream>
#include <string>

namespace
{

const char* const kDiscoverUsage =
    "usage: vimlo-mail discover [--program DIR] ADDRESS\n"
    "DIR holds MailProviders.txt and MailDomains.txt (default: the build's program folder).\n"
    "VIMLO_AUTOCONFIG_DATABASE names the shared autoconfig database, VIMLO_DNS_SERVER=ADDRESS:PORT a\n"
    "name server to ask; SSL_CERT_FILE the trusted authorities instead of the system's.\n";

} // namespace

int DiscoverCommand(int argc, char** argv)
{
    std::string program = VIMLO_DEFAULT_PROGRAM;
    std::string address;
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--program" && i + 1 < argc)
            program = argv[++i];
        else if (!arg.empty() && arg.front() != '-' && address.empty())
            address = arg;
        else
        {
            std::cerr << "vimlo-mail: unexpected " << arg << "\n" << kDiscoverUsage;
            return 2;
        }
    }
    if (address.find('@') == std::string::npos)
    {
        std::cerr << "vimlo-mail: an address is needed\n" << kDiscoverUsage;
        return 2;
    }
    if (!program.empty() && program.back() != '/')
        program += '/';
    DiscoveryOptions options;
    options.providers = LoadMailProviders(program + kMailProvidersFile).providers;
    options.providerDomains = LoadMailDomains(program + kMailDomainsFile);
    options.sharedDatabase = SharedDatabaseAddress();
    const DiscoveredSettings found = DiscoverMailSettings(address, options);
    std::cout << "source=" << DiscoverySourceName(found.source) << "\n";
    if (found.Found())
    {
        std::cout << "domain=" << found.domain << "\n"
                  << "incoming=" << found.incoming << "\n"
                  << "outgoing=" << found.outgoing << "\n"
                  << "login=" << found.login << "\n"
                  << "auth=" << found.auth << "\n";
        if (found.throughMx)
            std::cout << "mx=yes\n";
    }
    else if (found.refusedPlain)
        std::cout << "refused=plain\n";
    std::cout << "text=" << platform::Cp1252ToUtf8(DiscoveryText(found)) << "\n";
    return found.Found() ? 0 : 1;
}
