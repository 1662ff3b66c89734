#pragma once
// Logging in with an OAuth 2.0 access token instead of a password: the SASL
// mechanisms OAUTHBEARER (RFC 7628) and XOAUTH2 (Google's and Microsoft's
// older one), whichever the server offers, OAUTHBEARER first. The three
// clients send the first response this builds, base64 encoded, and answer a
// server's error challenge with BearerErrorAnswer, after which the server
// says no.

#include <string>
#include <vector>

enum class BearerMechanism
{
    None, // the server offers neither
    OAuthBearer,
    XOAuth2,
};

// The mechanism to use among the names a server offers (any letter case).
BearerMechanism ChooseBearerMechanism(const std::vector<std::string>& offered);

// "OAUTHBEARER" or "XOAUTH2".
const char* BearerMechanismName(BearerMechanism mechanism);

// The client's first response, not yet base64 encoded: for OAUTHBEARER the
// GS2 header with the login, the host and port, and the token; for XOAUTH2
// the login and the token.
std::string BearerInitialResponse(BearerMechanism mechanism, const std::string& login,
                                  const std::string& host, unsigned port, const std::string& token);

// What the client sends (base64 encoded) when the server answers the token
// with an error challenge: OAUTHBEARER's single %x01, XOAUTH2's empty line.
std::string BearerErrorAnswer(BearerMechanism mechanism);

// Whether a login and token can be sent in the response: no byte that ends
// a field (%x01) or a line, and a token without blanks.
bool IsBearerSafe(const std::string& login, const std::string& token);
