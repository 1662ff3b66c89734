#pragma once
// Profiles for the senders of received mail whom nobody here knew, made when
// their mail arrives.

#include <string>

class CUserList;

// For a message just received from `address`: makes a profile for a sender no
// user has (named by the address, in `language`, not local, nobody's friend;
// not saved) and returns the address to file the e-mail under. An address
// that mail could not carry (none, malformed, too long) makes no profile and
// gives an empty text: the e-mail is from someone unknown.
std::string AddSenderIfUnknown(CUserList& users, const std::string& address, const std::string& language);
