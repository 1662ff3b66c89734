#include "mail/OAuthClient.h"

#include "mail/JsonFields.h"
#include "platform/Clock.h"

#include <cstdlib>

namespace
{

// The longest lifetime taken from an answer; a year is more than any provider gives.
constexpr long long kLongestLifetime = 366LL * 24 * 3600;

OAuthResult ReadTokenAnswer(const HttpAnswer& answer, const std::string& refreshToken)
{
    OAuthResult result;
    if (answer.status == 0)
    {
        result.error = answer.error;
        return result;
    }
    const auto fields = ReadJsonFields(answer.body);
    if (answer.status != 200)
    {
        // RFC 6749, 5.2: 400 or 401 with an error code. A refused grant or
        // client is for the adult to mend by signing in again.
        std::string code = fields && fields->count("error") ? fields->at("error") : std::string();
        if (code == "invalid_grant" || code == "invalid_client" || code == "unauthorized_client" ||
            answer.status == 401)
            result.error = {MailErrorKind::TokenRefused,
                            "Sign-in refused (" + (code.empty() ? std::to_string(answer.status) : code) +
                                ")"};
        else
            result.error = {MailErrorKind::Refused,
                            "Token request failed (" + (code.empty() ? std::to_string(answer.status) : code) +
                                ")"};
        return result;
    }
    if (!fields || !fields->count("access_token") || fields->at("access_token").empty())
    {
        result.error = {MailErrorKind::Protocol, "Token answer without an access token"};
        return result;
    }
    const std::string type = fields->count("token_type") ? fields->at("token_type") : "Bearer";
    if (type != "Bearer" && type != "bearer")
    {
        result.error = {MailErrorKind::Protocol, "Token answer of another type than Bearer"};
        return result;
    }
    result.tokens.accessToken = fields->at("access_token");
    result.tokens.refreshToken = fields->count("refresh_token") && !fields->at("refresh_token").empty()
                                     ? fields->at("refresh_token")
                                     : refreshToken;
    long long lifetime = 3600; // the usual hour when none is told
    if (fields->count("expires_in"))
        lifetime = std::strtoll(fields->at("expires_in").c_str(), nullptr, 10);
    if (lifetime < 0)
        lifetime = 0;
    if (lifetime > kLongestLifetime)
        lifetime = kLongestLifetime;
    result.tokens.expiresAt = platform::Now() + static_cast<std::time_t>(lifetime);
    result.ok = true;
    return result;
}

} // namespace

bool HasFreshAccessToken(const OAuthTokens& tokens, std::time_t now)
{
    return !tokens.accessToken.empty() && tokens.expiresAt > now + kTokenMargin;
}

std::string AuthorizationUrl(const OAuthEndpoints& endpoints, const std::string& redirectUri,
                             const std::string& state, const std::string& challenge,
                             const std::string& loginHint)
{
    std::string query = FormEncode({{"response_type", "code"},
                                    {"client_id", endpoints.clientId},
                                    {"redirect_uri", redirectUri},
                                    {"scope", endpoints.scope},
                                    {"state", state},
                                    {"code_challenge", challenge},
                                    {"code_challenge_method", "S256"}});
    if (!loginHint.empty())
        query += "&login_hint=" + PercentEncode(loginHint);
    const char joiner = endpoints.authorizeUrl.find('?') == std::string::npos ? '?' : '&';
    return endpoints.authorizeUrl + joiner + query;
}

OAuthResult ExchangeAuthorizationCode(const OAuthEndpoints& endpoints, const std::string& code,
                                      const std::string& verifier, const std::string& redirectUri,
                                      const HttpOptions& options)
{
    const std::string body = FormEncode({{"grant_type", "authorization_code"},
                                         {"code", code},
                                         {"redirect_uri", redirectUri},
                                         {"client_id", endpoints.clientId},
                                         {"code_verifier", verifier}});
    return ReadTokenAnswer(HttpPostForm(endpoints.tokenUrl, body, options), std::string());
}

OAuthResult RefreshAccessToken(const OAuthEndpoints& endpoints, const std::string& refreshToken,
                               const HttpOptions& options)
{
    if (refreshToken.empty())
    {
        OAuthResult result;
        result.error = {MailErrorKind::TokenRefused, "No sign-in kept for this account"};
        return result;
    }
    const std::string body = FormEncode({{"grant_type", "refresh_token"},
                                         {"refresh_token", refreshToken},
                                         {"client_id", endpoints.clientId}});
    return ReadTokenAnswer(HttpPostForm(endpoints.tokenUrl, body, options), refreshToken);
}
