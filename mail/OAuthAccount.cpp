#include "mail/OAuthAccount.h"

#include "mail/MailProviders.h"
#include "model/Stores.h"
#include "platform/Clock.h"
#include "platform/settings/OAuthTokenStore.h"

std::optional<OAuthAccount> LoadOAuthAccount(const std::string& login, const std::string& receivingServer)
{
    const std::string key = MailAccountKey(login, receivingServer);
    if (key.empty())
        return std::nullopt;
    const std::optional<platform::StoredOAuthTokens> stored =
        platform::LoadOAuthTokens(platform::OAuthTokenStorePath(), key);
    if (!stored)
        return std::nullopt;
    OAuthAccount account;
    account.key = key;
    account.endpoints.clientId = stored->clientId;
    account.endpoints.tokenUrl = stored->tokenUrl;
    account.tokens = {stored->accessToken, stored->refreshToken, stored->expiresAt};
    return account;
}

std::string SignInServer(const CStores& stores, const CUser& user)
{
    return user.GetPop3Server().empty() ? stores.session.GetPop3Server() : user.GetPop3Server();
}

void SaveOAuthAccount(const OAuthAccount& account)
{
    platform::SaveOAuthTokens(platform::OAuthTokenStorePath(), account.key,
                              {account.tokens.refreshToken, account.tokens.accessToken,
                               account.tokens.expiresAt, account.endpoints.clientId,
                               account.endpoints.tokenUrl});
}

bool KeepRenewedSignIn(const std::optional<OAuthAccount>& renewed)
{
    if (!renewed)
        return true;
    try
    {
        SaveOAuthAccount(*renewed);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

namespace
{

bool Renew(OAuthAccount& account, MailError& error, const HttpOptions& http)
{
    const OAuthResult result = RefreshAccessToken(account.endpoints, account.tokens.refreshToken, http);
    if (!result.ok)
    {
        error = result.error;
        return false;
    }
    account.tokens = result.tokens;
    account.renewed = true;
    return true;
}

} // namespace

bool ConnectWithToken(MailClient& client, OAuthAccount& account, const std::function<bool()>& connect,
                      MailError& error, const HttpOptions& http)
{
    bool renewedNow = false;
    if (!HasFreshAccessToken(account.tokens, platform::Now()))
    {
        if (!Renew(account, error, http))
            return false;
        renewedNow = true;
    }
    client.SetAccessToken(account.tokens.accessToken);
    if (connect())
        return true;
    error = client.GetError();
    // A token that looked fresh may have been withdrawn: one new one is tried.
    if (error.kind != MailErrorKind::TokenRefused || renewedNow)
        return false;
    if (!Renew(account, error, http))
        return false;
    client.SetAccessToken(account.tokens.accessToken);
    if (connect())
        return true;
    error = client.GetError();
    return false;
}
