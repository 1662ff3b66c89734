#include "mail/HttpRequest.h"

#include "mail/MailConnection.h"
#include "platform/AsciiText.h"

#include <cstdlib>

namespace
{

constexpr std::size_t kLargestHead = 16 * 1024;
constexpr std::size_t kLargestBody = 256 * 1024;

bool ReadPort(const std::string& text, unsigned& port)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<unsigned>(value);
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                 HexValue(text[i + 2]) >= 0)
        {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

HttpAnswer Request(const std::string& method, const std::string& url, const std::string* formBody,
                   const HttpOptions& options)
{
    HttpAnswer answer;
    const std::optional<HttpUrl> target = ParseHttpUrl(url);
    if (!target)
    {
        answer.error = {MailErrorKind::Input, "Not an https address: " + url};
        return answer;
    }
    MailConnection connection;
    connection.SetMailLog(std::string());
    connection.SetStopToken(options.stop);
    if (options.socketFactory)
        connection.SetSocketFactory(options.socketFactory);
    if (!connection.Open(target->host, target->port, answer.error) ||
        (target->tls && !connection.StartTls(target->host, answer.error)))
        return answer;

    const bool defaultPort = target->port == (target->tls ? 443u : 80u);
    const std::string hostField =
        (target->host.find(':') != std::string::npos ? "[" + target->host + "]" : target->host) +
        (defaultPort ? std::string() : ":" + std::to_string(target->port));
    std::string request = method + " " + target->target + " HTTP/1.0\r\nHost: " + hostField +
                          "\r\nAccept: application/json\r\nUser-Agent: Vimlo\r\nConnection: close\r\n";
    if (formBody)
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(formBody->size()) + "\r\n\r\n" + *formBody;
    else
        request += "\r\n";
    connection.Send(request);

    std::string head;
    if (connection.ReadThrough(head, "\r\n\r\n", 0, kLargestHead) != ReplyReader::Status::Ok)
    {
        answer.error = connection.Broken();
        return answer;
    }
    // "HTTP/1.x 200 OK", then the header lines.
    const std::size_t firstEnd = head.find("\r\n");
    const std::string statusLine = head.substr(0, firstEnd);
    unsigned status = 0;
    if (statusLine.compare(0, 5, "HTTP/") != 0 || statusLine.size() < 12 ||
        !ReadPort(statusLine.substr(9, 3), status))
    {
        answer.error = {MailErrorKind::Protocol, "Not an HTTP answer"};
        return answer;
    }
    answer.status = static_cast<int>(status);
    for (std::size_t line = firstEnd + 2; line < head.size();)
    {
        const std::size_t end = head.find("\r\n", line);
        const std::string text = head.substr(line, end - line);
        const std::size_t colon = text.find(':');
        if (colon != std::string::npos)
        {
            std::string value = text.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            answer.headers[platform::ToLowerAscii(text.substr(0, colon))] = value;
        }
        line = end + 2;
    }
    const auto length = answer.headers.find("content-length");
    if (length != answer.headers.end())
    {
        const unsigned long long size = std::strtoull(length->second.c_str(), nullptr, 10);
        if (size > kLargestBody)
        {
            answer.error = {MailErrorKind::TooLong, "HTTP answer too long"};
            answer.status = 0;
            return answer;
        }
        if (connection.ReadCount(answer.body, static_cast<std::size_t>(size)) != ReplyReader::Status::Ok)
        {
            answer.error = connection.Broken();
            answer.status = 0;
        }
        return answer;
    }
    // No length: the body ends where the server closes the connection.
    std::string byte;
    while (answer.body.size() < kLargestBody)
    {
        byte.clear();
        if (connection.ReadCount(byte, 1) != ReplyReader::Status::Ok)
            break;
        answer.body += byte;
    }
    return answer;
}

} // namespace

bool IsLoopbackHost(const std::string& host)
{
    const std::string name = platform::ToLowerAscii(host);
    return name == "localhost" || name == "::1" || name.compare(0, 4, "127.") == 0;
}

std::optional<HttpUrl> ParseHttpUrl(const std::string& url)
{
    HttpUrl parsed;
    std::string rest;
    const std::string lower = platform::ToLowerAscii(url.substr(0, 8));
    if (lower.compare(0, 8, "https://") == 0)
        rest = url.substr(8);
    else if (lower.compare(0, 7, "http://") == 0)
    {
        parsed.tls = false;
        parsed.port = 80;
        rest = url.substr(7);
    }
    else
        return std::nullopt;
    const std::size_t slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos)
        parsed.target = rest[slash] == '/' ? rest.substr(slash) : "/" + rest.substr(slash);
    if (authority.empty() || authority.find('@') != std::string::npos)
        return std::nullopt;
    if (authority.front() == '[')
    {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        parsed.host = authority.substr(1, close - 1);
        authority.erase(0, close + 1);
        if (!authority.empty() && (authority.front() != ':' || !ReadPort(authority.substr(1), parsed.port)))
            return std::nullopt;
    }
    else
    {
        const std::size_t colon = authority.find(':');
        parsed.host = authority.substr(0, colon);
        if (colon != std::string::npos && !ReadPort(authority.substr(colon + 1), parsed.port))
            return std::nullopt;
    }
    for (char c : parsed.target)
    {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return std::nullopt;
    }
    if (parsed.host.empty() || (!parsed.tls && !IsLoopbackHost(parsed.host)))
        return std::nullopt;
    return parsed;
}

HttpAnswer HttpGet(const std::string& url, const HttpOptions& options)
{
    return Request("GET", url, nullptr, options);
}

HttpAnswer HttpPostForm(const std::string& url, const std::string& formBody, const HttpOptions& options)
{
    return Request("POST", url, &formBody, options);
}

std::string PercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~')
            out += c;
        else
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::map<std::string, std::string> ParseQuery(const std::string& query)
{
    std::map<std::string, std::string> values;
    for (std::size_t start = 0; start <= query.size();)
    {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty())
        {
            const std::size_t equals = pair.find('=');
            values.emplace(PercentDecode(pair.substr(0, equals)),
                           equals == std::string::npos ? std::string()
                                                       : PercentDecode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return values;
}

std::string FormEncode(const std::initializer_list<std::pair<std::string, std::string>>& fields)
{
    std::string out;
    for (const auto& [name, value] : fields)
    {
        if (!out.empty())
            out += '&';
        out += PercentEncode(name) + "=" + PercentEncode(value);
    }
    return out;
}
