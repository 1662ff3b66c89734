#include "mail/BearerSasl.h"

#include "platform/AsciiText.h"

namespace
{

constexpr char kFieldEnd = '\x01';

bool Offers(const std::vector<std::string>& offered, const char* name)
{
    for (const std::string& mechanism : offered)
    {
        if (platform::ToUpperAscii(mechanism) == name)
            return true;
    }
    return false;
}

} // namespace

BearerMechanism ChooseBearerMechanism(const std::vector<std::string>& offered)
{
    if (Offers(offered, "OAUTHBEARER"))
        return BearerMechanism::OAuthBearer;
    if (Offers(offered, "XOAUTH2"))
        return BearerMechanism::XOAuth2;
    return BearerMechanism::None;
}

const char* BearerMechanismName(BearerMechanism mechanism)
{
    switch (mechanism)
    {
    case BearerMechanism::OAuthBearer:
        return "OAUTHBEARER";
    case BearerMechanism::XOAuth2:
        return "XOAUTH2";
    case BearerMechanism::None:
        break;
    }
    return "";
}

std::string BearerInitialResponse(BearerMechanism mechanism, const std::string& login,
                                  const std::string& host, unsigned port, const std::string& token)
{
    const std::string auth = "auth=Bearer " + token + kFieldEnd + kFieldEnd;
    if (mechanism == BearerMechanism::XOAuth2)
        return "user=" + login + kFieldEnd + auth;
    // RFC 7628: "n,a=" the authorization identity ",", then key=value pairs.
    // A "=" or "," in the login is written =3D or =2C (RFC 5801).
    std::string name;
    for (char c : login)
    {
        if (c == '=')
            name += "=3D";
        else if (c == ',')
            name += "=2C";
        else
            name += c;
    }
    return "n,a=" + name + "," + kFieldEnd + "host=" + host + kFieldEnd + "port=" + std::to_string(port) +
           kFieldEnd + auth;
}

std::string BearerErrorAnswer(BearerMechanism mechanism)
{
    return mechanism == BearerMechanism::OAuthBearer ? std::string(1, kFieldEnd) : std::string();
}

bool IsBearerSafe(const std::string& login, const std::string& token)
{
    for (const std::string* text : {&login, &token})
    {
        for (char c : *text)
        {
            if (c == kFieldEnd || c == '\r' || c == '\n' || c == '\0')
                return false;
        }
    }
    // A bearer token is b64token (RFC 6750): no blank either.
    return token.find(' ') == std::string::npos && !token.empty();
}
