#pragma once
// The random pieces of an OAuth 2.0 sign-in from a program on the adult's
// computer: the PKCE code verifier and its S256 challenge (RFC 7636), and the
// state that ties the browser's answer to the request we sent (RFC 6749,
// section 10.12). Made from the operating system's random numbers.

#include <string>
#include <string_view>

namespace platform
{

struct PkcePair
{
    std::string verifier;  // 43 characters of [A-Za-z0-9-._~]
    std::string challenge; // BASE64URL(SHA-256(verifier)), no padding
};

// A fresh verifier (32 random bytes) and its challenge.
PkcePair MakePkcePair();

// The S256 challenge of `verifier`.
std::string PkceS256Challenge(std::string_view verifier);

// Whether `verifier` is one RFC 7636 allows: 43 to 128 unreserved characters.
bool IsPkceVerifier(std::string_view verifier);

// A fresh state value: 16 random bytes, URL-safe.
std::string MakeOAuthState();

// Whether the state the browser brought back is the one we sent, compared
// in constant time; an empty state never matches.
bool SameOAuthState(std::string_view sent, std::string_view returned);

} // namespace platform
