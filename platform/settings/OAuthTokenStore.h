#pragma once
// The OAuth sign-ins of the mail accounts: for each account that signed in
// with its provider, the refresh token, the access token and when that runs
// out, and where a new one is asked for (the client id and the token
// address it signed in with). Both tokens are sealed as the passwords are
// (platform/Secrets.h), so that neither is ever in a file in the clear. One
// line per account in "vimlo/oauth-tokens.conf" in the user's configuration
// folder:
//
//     KEY=SEALED-REFRESH-TOKEN SEALED-ACCESS-TOKEN EXPIRY CLIENT-ID TOKEN-URL
//
// The key is the account's (MailAccountKey in mail/MailProviders.h, checked
// with IsMailAccountKey); EXPIRY is seconds since 1970. A line that cannot be
// opened (another user's key, damage) counts as no sign-in.

#include <ctime>
#include <optional>
#include <string>

namespace platform
{

struct StoredOAuthTokens
{
    std::string refreshToken;
    std::string accessToken;
    std::time_t expiresAt = 0;
    std::string clientId; // no blanks
    std::string tokenUrl; // no blanks

    bool operator==(const StoredOAuthTokens&) const = default;
};

std::string OAuthTokenStorePath();

// The tokens kept for `key`, opened; nothing when none are kept or they
// cannot be opened.
std::optional<StoredOAuthTokens> LoadOAuthTokens(const std::string& path, const std::string& key);

// Keeps `tokens` for `key`, sealed, and the other accounts' lines as they
// are. Throws FileError when the file cannot be written or read, SecretError
// when the key for sealing cannot be made, and std::invalid_argument for a
// key the file cannot hold.
void SaveOAuthTokens(const std::string& path, const std::string& key, const StoredOAuthTokens& tokens);

// Forgets the sign-in of `key` (the adult chose a password instead, or the
// account went). Throws as SaveOAuthTokens.
void ForgetOAuthTokens(const std::string& path, const std::string& key);

} // namespace platform
