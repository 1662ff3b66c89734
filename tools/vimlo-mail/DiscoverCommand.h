#pragma once
// vimlo-mail discover: what the program finds for an address's mail settings.

// `vimlo-mail discover [--program DIR] ADDRESS`; argv[1] is "discover". DIR
// holds the shipped provider list (the build's program folder unless given).
// Prints what was found, one key=value a line: source, domain, incoming,
// outgoing, login, auth (and mx=yes when found through the MX host); exits 0
// when settings were found, 1 when none were, 2 on a usage error.
int DiscoverCommand(int argc, char** argv);
