#pragma once
// One HTTPS GET, for looking a mail domain's settings up: HTTP/1.1 over the
// same TLS and trust as the mail connections, a small reply, the socket's
// time limits, redirects to other https:// addresses followed a few times.

#include "platform/net/NetError.h"
#include "platform/net/Socket.h"
#include "platform/net/StopToken.h"

#include <functional>
#include <optional>
#include <string>

namespace platform
{

struct HttpsUrl
{
    std::string host;
    unsigned port = 443;
    std::string target = "/"; // the path with its query

    // "https://host[:port][/path][?query]"; none for another scheme or a bad host.
    static std::optional<HttpsUrl> Parse(const std::string& text);
};

struct HttpsResponse
{
    int status = 0;   // 0 when no reply was read
    std::string body; // of a 2xx reply
    NetError failure = NetError::None;
    bool tooLarge = false; // the body passed the limit and was dropped

    bool Ok() const { return status >= 200 && status < 300 && !tooLarge; }
};

struct HttpsGetOptions
{
    SocketFactory sockets; // TcpSockets when not set
    std::size_t largestBody = 256 * 1024;
    int redirects = 3;
    // Where to connect for a host name (an address text), when the caller
    // resolves names itself: "" for a name it does not know, which is then
    // not connected to. The system resolves the name when this is not set.
    std::function<std::string(const std::string& host)> addressOf;
    StopToken stop;
};

HttpsResponse HttpsGet(const HttpsUrl& url, const HttpsGetOptions& options);

} // namespace platform
