#pragma once
// A small HTTP/1.0 client for the OAuth endpoints: one request, one answer,
// over the mail clients' connection (the same sockets, time limits, stop
// token and certificate checks). https:// always; http:// only to this
// computer (127.0.0.0/8, localhost, ::1), where nothing crosses a network.
// Nothing of it goes to the mail log: the bodies hold tokens.

#include "mail/MailError.h"
#include "platform/net/Socket.h"
#include "platform/net/StopToken.h"

#include <map>
#include <optional>
#include <string>

struct HttpUrl
{
    bool tls = true;
    std::string host;
    unsigned port = 443;
    std::string target = "/"; // path and query
};

// The URL read, or nothing for a text that is no http(s) URL, or that asks
// for plain http to another computer.
std::optional<HttpUrl> ParseHttpUrl(const std::string& url);

// Whether `host` names this computer.
bool IsLoopbackHost(const std::string& host);

struct HttpAnswer
{
    int status = 0;                             // 0 when no answer was read
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    MailError error; // why no answer was read
};

struct HttpOptions
{
    platform::SocketFactory socketFactory; // empty: plain TCP with the usual limits
    platform::StopToken stop;
};

// GET `url`, or POST `formBody` as application/x-www-form-urlencoded to it.
HttpAnswer HttpGet(const std::string& url, const HttpOptions& options = {});
HttpAnswer HttpPostForm(const std::string& url, const std::string& formBody, const HttpOptions& options = {});

// `text` percent-encoded for a URL's query or a form: all but unreserved characters.
std::string PercentEncode(const std::string& text);
// A query or form body read back: names and values decoded ("+" is a blank).
std::map<std::string, std::string> ParseQuery(const std::string& query);
// Pairs joined as a query or form body, in the order given.
std::string FormEncode(const std::initializer_list<std::pair<std::string, std::string>>& fields);
