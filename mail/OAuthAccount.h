#pragma once
// A mail account that signed in with its provider: the tokens kept for it
// (platform/settings/OAuthTokenStore.h), found by the account's key, and the
// one way a client connects with them: the access token renewed first when
// it has run out or soon will, and once more when the server refuses it.
// Workers get the account in their job and hand a renewed one back; the
// window thread keeps it.

#include "mail/HttpRequest.h"
#include "mail/MailClient.h"
#include "mail/OAuthClient.h"

#include <functional>
#include <optional>
#include <string>

struct CStores;
class CUser;

struct OAuthAccount
{
    std::string key; // MailAccountKey of the login and the receiving server
    OAuthEndpoints endpoints;
    OAuthTokens tokens;
    bool renewed = false; // the tokens changed since the account was loaded

    bool operator==(const OAuthAccount&) const = default;
};

// The sign-in kept for the account, or none (a password account, or a
// sign-in that cannot be opened).
std::optional<OAuthAccount> LoadOAuthAccount(const std::string& login, const std::string& receivingServer);

// The receiving server a user's sign-in is kept under: the user's own, else
// the default one.
std::string SignInServer(const CStores& stores, const CUser& user);

// Keeps the account's tokens, sealed. Throws platform::FileError or
// platform::SecretError when they cannot be written.
void SaveOAuthAccount(const OAuthAccount& account);

// After a send: keeps the sign-in the worker renewed, if it did. A sign-in
// that cannot be written is renewed again at the next send, so a failure
// is only reported (false), never told.
bool KeepRenewedSignIn(const std::optional<OAuthAccount>& renewed);

// Connects `client` by `connect` (its Connect) with the account's access
// token. False with `error` set when it could not: TokenRefused when the
// server refused a fresh token or no new one was given (sign in again).
bool ConnectWithToken(MailClient& client, OAuthAccount& account, const std::function<bool()>& connect,
                      MailError& error, const HttpOptions& http = {});
