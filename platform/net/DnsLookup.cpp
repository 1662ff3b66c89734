#include "platform/net/DnsLookup.h"

#include <algorithm>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <resolv.h>

namespace platform
{

namespace
{

constexpr int kAnswerSize = 8192;

std::string WithoutFinalDot(std::string name)
{
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

// Calls `take` with each answer record of `type` in the reply.
template <typename Take> void ForEachAnswer(const std::vector<unsigned char>& reply, int type, Take&& take)
{
    ns_msg message;
    if (reply.empty() || ns_initparse(reply.data(), static_cast<int>(reply.size()), &message) != 0)
        return;
    const int count = ns_msg_count(message, ns_s_an);
    for (int i = 0; i < count; ++i)
    {
        ns_rr record;
        if (ns_parserr(&message, ns_s_an, i, &record) != 0 || ns_rr_type(record) != type)
            continue;
        take(message, record);
    }
}

std::string ExpandName(const ns_msg& message, const unsigned char* at)
{
    char name[NS_MAXDNAME];
    if (dn_expand(ns_msg_base(message), ns_msg_end(message), at, name, sizeof name) < 0)
        return {};
    return WithoutFinalDot(name);
}

} // namespace

CDnsLookup::CDnsLookup(std::chrono::milliseconds timeLimit) : m_timeLimit(timeLimit)
{
    if (const char* server = std::getenv("VIMLO_DNS_SERVER"); server != nullptr)
        m_server = server;
}

std::vector<unsigned char> CDnsLookup::Query(const std::string& name, int type) const
{
    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0)
        return {};
    state.retrans = std::max(1, static_cast<int>(m_timeLimit.count() / 1000));
    state.retry = 1;
    if (!m_server.empty())
    {
        const std::size_t colon = m_server.rfind(':');
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(
            colon == std::string::npos ? 53 : std::atoi(m_server.c_str() + colon + 1)));
        if (inet_pton(AF_INET, m_server.substr(0, colon).c_str(), &address.sin_addr) != 1)
        {
            res_nclose(&state);
            return {};
        }
        state.nsaddr_list[0] = address;
        state.nscount = 1;
    }
    std::vector<unsigned char> answer(kAnswerSize);
    const int length = res_nquery(&state, name.c_str(), ns_c_in, type, answer.data(), kAnswerSize);
    res_nclose(&state);
    if (length <= 0)
        return {};
    answer.resize(static_cast<std::size_t>(std::min(length, kAnswerSize)));
    return answer;
}

std::vector<SrvRecord> CDnsLookup::Srv(const std::string& name) const
{
    std::vector<SrvRecord> records;
    ForEachAnswer(Query(name, ns_t_srv), ns_t_srv,
                  [&records](const ns_msg& message, const ns_rr& record)
                  {
                      if (ns_rr_rdlen(record) < 7)
                          return;
                      const unsigned char* data = ns_rr_rdata(record);
                      SrvRecord srv;
                      srv.priority = ns_get16(data);
                      srv.weight = ns_get16(data + 2);
                      srv.port = ns_get16(data + 4);
                      srv.target = ExpandName(message, data + 6);
                      records.push_back(srv);
                  });
    std::stable_sort(records.begin(), records.end(),
                     [](const SrvRecord& a, const SrvRecord& b)
                     { return a.priority != b.priority ? a.priority < b.priority : a.weight > b.weight; });
    return records;
}

std::vector<MxRecord> CDnsLookup::Mx(const std::string& domain) const
{
    std::vector<MxRecord> records;
    ForEachAnswer(Query(domain, ns_t_mx), ns_t_mx,
                  [&records](const ns_msg& message, const ns_rr& record)
                  {
                      if (ns_rr_rdlen(record) < 3)
                          return;
                      const unsigned char* data = ns_rr_rdata(record);
                      records.push_back({ns_get16(data), ExpandName(message, data + 2)});
                  });
    std::stable_sort(records.begin(), records.end(),
                     [](const MxRecord& a, const MxRecord& b) { return a.preference < b.preference; });
    return records;
}

std::vector<std::string> CDnsLookup::AddressesFromOwnServer(const std::string& host) const
{
    std::vector<std::string> addresses;
    if (m_server.empty())
        return addresses;
    ForEachAnswer(Query(host, ns_t_a), ns_t_a,
                  [&addresses](const ns_msg&, const ns_rr& record)
                  {
                      if (ns_rr_rdlen(record) != 4)
                          return;
                      char text[INET_ADDRSTRLEN];
                      if (inet_ntop(AF_INET, ns_rr_rdata(record), text, sizeof text) != nullptr)
                          addresses.emplace_back(text);
                  });
    return addresses;
}

} // namespace platform
