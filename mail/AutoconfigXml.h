#pragma once
// The mail settings a domain publishes in the autoconfig format that mail
// programs read (config-v1.1.xml: clientConfig, emailProvider, incomingServer
// and outgoingServer with hostname, port, socketType, username and
// authentication), read without an XML library: only those elements count.

#include <string>
#include <string_view>
#include <vector>

struct AutoconfigServer
{
    std::string type; // "imap", "pop3" or "smtp", in lower case
    std::string hostname;
    unsigned port = 0;
    std::string socketType; // "SSL", "STARTTLS" or "plain", as written
    std::string username;   // with its %EMAILADDRESS% and the like
    std::vector<std::string> authentication;
};

struct AutoconfigDocument
{
    bool read = false; // a clientConfig was found
    std::vector<AutoconfigServer> incoming;
    std::vector<AutoconfigServer> outgoing;
};

AutoconfigDocument ParseAutoconfig(std::string_view xml);

// `username` with %EMAILADDRESS%, %EMAILLOCALPART% and %EMAILDOMAIN% filled in.
std::string FillInLogin(const std::string& username, const std::string& address);
