#pragma once
// The DNS records a mail domain's settings are looked up by: SRV (RFC 6186,
// RFC 8314), MX, and a host's IPv4 addresses, through the system's resolver
// with a short time limit. Support and tests may name another name server
// with VIMLO_DNS_SERVER=ADDRESS:PORT (IPv4); the host addresses are then
// asked of it as well, so that test names resolve.

#include <chrono>
#include <string>
#include <vector>

namespace platform
{

struct SrvRecord
{
    unsigned priority = 0;
    unsigned weight = 0;
    unsigned port = 0;
    std::string target; // without the final dot; "" (".") means "not offered here"
};

struct MxRecord
{
    unsigned preference = 0;
    std::string exchange;
};

class CDnsLookup
{
  public:
    explicit CDnsLookup(std::chrono::milliseconds timeLimit = std::chrono::milliseconds(3000));

    // Sorted by priority (then weight, larger first); none when there are none
    // or the lookup failed.
    std::vector<SrvRecord> Srv(const std::string& name) const;
    // Sorted by preference.
    std::vector<MxRecord> Mx(const std::string& domain) const;
    // The host's IPv4 addresses as text, asked of the named server only
    // (VIMLO_DNS_SERVER); none otherwise: the system then resolves when connecting.
    std::vector<std::string> AddressesFromOwnServer(const std::string& host) const;
    // Whether a name server is named in VIMLO_DNS_SERVER.
    bool HasOwnServer() const { return !m_server.empty(); }

  private:
    std::vector<unsigned char> Query(const std::string& name, int type) const;

    std::chrono::milliseconds m_timeLimit;
    std::string m_server; // "address:port", or empty
};

} // namespace platform
