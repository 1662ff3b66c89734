#include "platform/Pkce.h"

#include "platform/Base64.h"

#include <array>
#include <sodium.h>
#include <stdexcept>

namespace platform
{
namespace
{

constexpr std::size_t kVerifierBytes = 32; // 43 characters once encoded
constexpr std::size_t kStateBytes = 16;
constexpr std::size_t kShortestVerifier = 43;
constexpr std::size_t kLongestVerifier = 128;

std::string RandomText(std::size_t bytes)
{
    if (sodium_init() < 0)
        throw std::runtime_error("The encryption library could not be started");
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return EncodeBase64Url(raw);
}

bool IsUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

PkcePair MakePkcePair()
{
    PkcePair pair;
    pair.verifier = RandomText(kVerifierBytes);
    pair.challenge = PkceS256Challenge(pair.verifier);
    return pair;
}

std::string PkceS256Challenge(std::string_view verifier)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(verifier.data()),
                       verifier.size());
    return EncodeBase64Url(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

bool IsPkceVerifier(std::string_view verifier)
{
    if (verifier.size() < kShortestVerifier || verifier.size() > kLongestVerifier)
        return false;
    for (char c : verifier)
    {
        if (!IsUnreserved(c))
            return false;
    }
    return true;
}

std::string MakeOAuthState()
{
    return RandomText(kStateBytes);
}

bool SameOAuthState(std::string_view sent, std::string_view returned)
{
    if (sent.empty() || sent.size() != returned.size())
        return false;
    return sodium_memcmp(sent.data(), returned.data(), sent.size()) == 0;
}

} // namespace platform
