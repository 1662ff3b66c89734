#pragma once
// Secrets at rest (mail passwords): sealed with a key that belongs to the
// operating-system user, kept in a file only that user can read
// ($XDG_CONFIG_HOME/vimlo/secret.key, else ~/.config/vimlo/secret.key),
// made on first use.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform
{

class SecretError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// True when `stored` is in the sealed form (as opposed to a secret in the clear).
bool IsSealedSecret(std::string_view stored);

// The sealed form of `clear`: a marker and printable characters only. Every call
// uses a fresh nonce. Throws SecretError when the key cannot be made or read.
std::string SealSecret(std::string_view clear);

// The secret inside a sealed form, or nothing when it cannot be opened (another
// user's key, a damaged value, no key).
std::optional<std::string> OpenSealedSecret(std::string_view sealed);

// Where the key lives for the current user.
std::string SecretKeyPath();

} // namespace platform
