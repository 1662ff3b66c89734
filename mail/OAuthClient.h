#pragma once
// The program's side of OAuth 2.0 for a mail account (RFC 6749 with PKCE,
// RFC 7636, for a program on the adult's computer, RFC 8252): the address
// the browser opens, the code exchanged for tokens, and a refresh token
// turned into a new access token. No client secret: the client id is the
// provider's setting (MailProviders.txt), and a program cannot keep one.

#include "mail/HttpRequest.h"
#include "mail/MailError.h"

#include <ctime>
#include <string>

struct OAuthEndpoints
{
    std::string clientId;
    std::string authorizeUrl;
    std::string tokenUrl;
    std::string scope; // blank-separated, as the provider wants it

    // Whether a sign-in can be made with these: all three addresses set.
    bool CanSignIn() const { return !clientId.empty() && !authorizeUrl.empty() && !tokenUrl.empty(); }
    bool operator==(const OAuthEndpoints&) const = default;
};

struct OAuthTokens
{
    std::string accessToken;
    std::string refreshToken;
    std::time_t expiresAt = 0; // when the access token runs out (seconds since 1970)

    bool operator==(const OAuthTokens&) const = default;
};

// An access token this close to its end is refreshed before it is used.
inline constexpr std::time_t kTokenMargin = 60;

// Whether `tokens` has an access token that lasts beyond `now` and the margin.
bool HasFreshAccessToken(const OAuthTokens& tokens, std::time_t now);

// The address the browser opens for the sign-in: response_type=code with
// the client id, the loopback redirect, the scope, the state, the S256
// challenge, and the login as a hint.
std::string AuthorizationUrl(const OAuthEndpoints& endpoints, const std::string& redirectUri,
                             const std::string& state, const std::string& challenge,
                             const std::string& loginHint);

struct OAuthResult
{
    bool ok = false;
    OAuthTokens tokens;
    // Why not: TokenRefused when the authorization server said no to the
    // code or the refresh token (sign in again), else the connection's kind
    // or Protocol for an answer that could not be read.
    MailError error;
};

// The code from the browser, with the verifier, for tokens.
OAuthResult ExchangeAuthorizationCode(const OAuthEndpoints& endpoints, const std::string& code,
                                      const std::string& verifier, const std::string& redirectUri,
                                      const HttpOptions& options = {});

// A new access token for `refreshToken`; the refresh token the answer names
// replaces it, else it is kept.
OAuthResult RefreshAccessToken(const OAuthEndpoints& endpoints, const std::string& refreshToken,
                               const HttpOptions& options = {});
