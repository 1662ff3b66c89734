#pragma once
// The browser's return to the program (RFC 8252, loopback redirect): the
// request it makes to http://127.0.0.1:PORT/ with the code and the state,
// read and checked, and the page it is shown in answer. The listening socket
// is the window side's; this is the protocol.

#include <string>

struct RedirectRequest
{
    enum class Outcome
    {
        Code,       // a code, with the state we sent
        Refused,    // the provider or the adult said no (error=...), with our state
        WrongState, // a state that is not ours: a request we did not start
        NotOurs,    // not the redirect at all (another path, a favicon, no query)
    };
    Outcome outcome = Outcome::NotOurs;
    std::string code;
    std::string error; // the provider's error code, for Refused
};

// Reads the request's first line ("GET /?code=...&state=... HTTP/1.1") and
// checks its state against `sentState`.
RedirectRequest ReadRedirectRequest(const std::string& requestHead, const std::string& sentState);

// The whole HTTP answer for the browser: a short Norwegian page that tells
// the adult to go back to Vimlo (and, when `signedIn` is false, that the
// sign-in did not succeed). UTF-8.
std::string RedirectAnswerPage(bool signedIn);
