#pragma once
// The browser's part of a sign-in with the tests' authorization server
// (tests/mailserver/oauth_server.py): the authorization address asked, its
// redirect to the loopback address read as the program's listener reads it,
// and the code exchanged with the verifier (another one, to play a thief).

#include "mail/HttpRequest.h"
#include "mail/OAuthClient.h"
#include "mail/OAuthRedirect.h"
#include "platform/Pkce.h"

#include <string>

// The loopback redirect a test uses when no listener is needed.
inline constexpr char kTestRedirect[] = "http://127.0.0.1:1/";

// The address the authorization server redirects to, for `authorizationUrl`;
// "" when it did not redirect.
inline std::string FollowAuthorization(const std::string& authorizationUrl)
{
    const HttpAnswer page = HttpGet(authorizationUrl);
    if (page.status != 302 || !page.headers.count("location"))
        return {};
    return page.headers.at("location");
}

inline OAuthResult SignInAsBrowser(const OAuthEndpoints& endpoints, const std::string& login,
                                   const std::string& verifierOverride = std::string())
{
    const platform::PkcePair pkce = platform::MakePkcePair();
    const std::string state = platform::MakeOAuthState();
    const std::string redirect = kTestRedirect;
    const std::string location =
        FollowAuthorization(AuthorizationUrl(endpoints, redirect, state, pkce.challenge, login));
    OAuthResult failed;
    failed.error = {MailErrorKind::Protocol, "no redirect"};
    if (location.rfind(redirect, 0) != 0)
        return failed;
    const RedirectRequest request = ReadRedirectRequest(
        "GET /" + location.substr(redirect.size()) + " HTTP/1.1\r\nHost: x\r\n\r\n", state);
    if (request.outcome != RedirectRequest::Outcome::Code)
        return failed;
    return ExchangeAuthorizationCode(endpoints, request.code,
                                     verifierOverride.empty() ? pkce.verifier : verifierOverride, redirect);
}

// Access tokens issued from now on live `seconds`.
inline bool SetTokenLifetime(const std::string& serverUrl, int seconds)
{
    return HttpPostForm(serverUrl + "/test/lifetime", "seconds=" + std::to_string(seconds)).status == 200;
}

inline bool RevokeRefreshToken(const std::string& serverUrl, const std::string& refreshToken)
{
    return HttpPostForm(serverUrl + "/revoke", FormEncode({{"token", refreshToken}})).status == 200;
}
