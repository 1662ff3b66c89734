#include "mail/OAuthRedirect.h"

#include "mail/HttpRequest.h"
#include "platform/Pkce.h"

RedirectRequest ReadRedirectRequest(const std::string& requestHead, const std::string& sentState)
{
    RedirectRequest request;
    const std::size_t lineEnd = requestHead.find("\r\n");
    const std::string line = requestHead.substr(0, lineEnd);
    if (line.compare(0, 4, "GET ") != 0)
        return request;
    const std::size_t targetEnd = line.find(' ', 4);
    if (targetEnd == std::string::npos)
        return request;
    const std::string target = line.substr(4, targetEnd - 4);
    // Only the root path carries the answer; "/favicon.ico" and the like do not.
    if (target.compare(0, 2, "/?") != 0)
        return request;
    const auto values = ParseQuery(target.substr(2));
    const auto state = values.find("state");
    if (state == values.end() || !platform::SameOAuthState(sentState, state->second))
    {
        if (values.count("code") || values.count("error"))
            request.outcome = RedirectRequest::Outcome::WrongState;
        return request;
    }
    const auto code = values.find("code");
    const auto error = values.find("error");
    if (error != values.end())
    {
        request.outcome = RedirectRequest::Outcome::Refused;
        request.error = error->second;
    }
    else if (code != values.end() && !code->second.empty())
    {
        request.outcome = RedirectRequest::Outcome::Code;
        request.code = code->second;
    }
    return request;
}

std::string RedirectAnswerPage(bool signedIn)
{
    // UTF-8: the browser is told so; "å" is C3 A5.
    const std::string title = signedIn ? "Du er logget inn" : "Innloggingen ble ikke fullf\xc3\xb8rt";
    const std::string body =
        "<!DOCTYPE html><html lang=\"no\"><head><meta charset=\"utf-8\"><title>Vimlo</title>"
        "</head><body><h1>" +
        title + "</h1><p>Du kan lukke denne siden og g\xc3\xa5 tilbake til Vimlo.</p></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
           "Connection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}
