#include "platform/net/HttpsGet.h"

#include "platform/AsciiText.h"
#include "platform/net/TcpSocket.h"

#include <charconv>

namespace platform
{

namespace
{

constexpr std::size_t kLargestHeader = 16 * 1024;

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

struct Reply
{
    int status = 0;
    std::string location;
    std::string body;
    bool tooLarge = false;
};

std::string HeaderValue(std::string_view header, std::string_view name)
{
    std::size_t start = header.find("\r\n");
    while (start != std::string_view::npos && start + 2 < header.size())
    {
        const std::size_t end = header.find("\r\n", start + 2);
        const std::string_view line = header.substr(start + 2, end - start - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, colon)), name))
            return std::string(Trim(line.substr(colon + 1)));
        start = end;
    }
    return {};
}

// Joins the chunks of a chunked body; false when it is not well formed.
bool Unchunk(std::string_view chunked, std::string& body, std::size_t largest)
{
    body.clear();
    while (true)
    {
        const std::size_t lineEnd = chunked.find("\r\n");
        if (lineEnd == std::string_view::npos)
            return false;
        std::size_t size = 0;
        const std::string_view sizeText = chunked.substr(0, chunked.find_first_of(";\r"));
        const auto [end, error] =
            std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, 16);
        if (error != std::errc() || end == sizeText.data())
            return false;
        chunked.remove_prefix(lineEnd + 2);
        if (size == 0)
            return true;
        if (chunked.size() < size + 2 || body.size() + size > largest)
            return false;
        body.append(chunked.substr(0, size));
        chunked.remove_prefix(size + 2);
    }
}

} // namespace

std::optional<HttpsUrl> HttpsUrl::Parse(const std::string& text)
{
    constexpr std::string_view kScheme = "https://";
    if (text.size() <= kScheme.size() || !StartsWithNoCase(text, kScheme))
        return std::nullopt;
    std::string_view rest = std::string_view(text).substr(kScheme.size());
    const std::size_t slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    HttpsUrl url;
    if (slash != std::string_view::npos)
    {
        std::string_view target = rest.substr(slash);
        target = target.substr(0, target.find('#'));
        url.target =
            target.empty() || target.front() != '/' ? "/" + std::string(target) : std::string(target);
    }
    if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos)
    {
        unsigned port = 0;
        const std::string_view portText = authority.substr(colon + 1);
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
            return std::nullopt;
        url.port = port;
        authority = authority.substr(0, colon);
    }
    if (authority.empty())
        return std::nullopt;
    for (char c : authority)
    {
        if (!IsHostChar(c))
            return std::nullopt;
    }
    url.host = ToLowerAscii(authority);
    return url;
}

HttpsResponse HttpsGet(const HttpsUrl& first, const HttpsGetOptions& options)
{
    HttpsResponse response;
    HttpsUrl url = first;
    for (int hop = 0; hop <= options.redirects; ++hop)
    {
        std::unique_ptr<StreamSocket> socket =
            options.sockets ? options.sockets() : std::make_unique<TcpSocket>();
        socket->SetStopToken(options.stop);
        const std::string address = options.addressOf ? options.addressOf(url.host) : url.host;
        if (address.empty())
        {
            response.failure = NetError::HostNotFound;
            return response;
        }
        if (!socket->Connect(address, url.port) || !socket->StartTls(url.host))
        {
            response.failure =
                socket->LastFailure() == NetError::None ? NetError::Closed : socket->LastFailure();
            return response;
        }
        socket->BeginOperation();
        const std::string request = "GET " + url.target + " HTTP/1.1\r\nHost: " + url.host +
                                    "\r\nAccept: application/xml, text/xml\r\nUser-Agent: Vimlo\r\n"
                                    "Connection: close\r\n\r\n";
        if (!socket->SendAll(request))
        {
            response.failure =
                socket->LastFailure() == NetError::None ? NetError::Closed : socket->LastFailure();
            return response;
        }
        std::string received;
        char buffer[8192];
        const std::size_t largest = kLargestHeader + options.largestBody + 64;
        while (received.size() <= largest)
        {
            const long count = socket->Receive(buffer, sizeof buffer);
            if (count == 0)
                break;
            // Servers often close without TLS's closing message: what came is
            // judged by its header's length below.
            if (count < 0 && received.find("\r\n\r\n") != std::string::npos &&
                socket->LastFailure() == NetError::Closed)
                break;
            if (count < 0)
            {
                response.failure =
                    socket->LastFailure() == NetError::None ? NetError::Closed : socket->LastFailure();
                return response;
            }
            received.append(buffer, static_cast<std::size_t>(count));
        }
        socket->Close();
        const std::size_t headerEnd = received.find("\r\n\r\n");
        if (headerEnd == std::string::npos || headerEnd > kLargestHeader ||
            received.compare(0, 5, "HTTP/") != 0)
        {
            response.failure = NetError::Closed;
            return response;
        }
        const std::string_view header = std::string_view(received).substr(0, headerEnd + 2);
        const std::size_t space = header.find(' ');
        int status = 0;
        if (space == std::string_view::npos ||
            std::from_chars(header.data() + space + 1, header.data() + header.size(), status).ec !=
                std::errc())
        {
            response.failure = NetError::Closed;
            return response;
        }
        response.status = status;
        if (status >= 300 && status < 400)
        {
            const std::optional<HttpsUrl> next = HttpsUrl::Parse(HeaderValue(header, "Location"));
            if (!next)
                return response; // a redirect away from https is not followed
            url = *next;
            continue;
        }
        std::string_view body = std::string_view(received).substr(headerEnd + 4);
        if (EqualsNoCase(HeaderValue(header, "Transfer-Encoding"), "chunked"))
        {
            if (!Unchunk(body, response.body, options.largestBody))
                response.tooLarge = true;
        }
        else
        {
            const std::string length = HeaderValue(header, "Content-Length");
            std::size_t declared = 0;
            if (!length.empty() &&
                std::from_chars(length.data(), length.data() + length.size(), declared).ec == std::errc())
            {
                if (declared > body.size() && declared <= options.largestBody)
                {
                    response.failure = NetError::Closed; // cut short
                    return response;
                }
                if (declared < body.size())
                    body = body.substr(0, declared);
            }
            if (body.size() > options.largestBody)
                response.tooLarge = true;
            else
                response.body = std::string(body);
        }
        return response;
    }
    return response;
}

} // namespace platform
