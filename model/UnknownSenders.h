#pragma once
// Profiles for the senders of received mail whom nobody here knew: made when
// their mail arrives, and told apart from the family's own so that an adult
// can remove them in one step.

#include <cstdint>
#include <string>
#include <vector>

class CUserList;

// For a message just received from `address`: makes a profile for a sender no
// user has (named by the address, in `language`, not local, nobody's friend;
// not saved) and returns the address to file the e-mail under. An address
// that mail could not carry (none, malformed, too long) makes no profile and
// gives an empty text: the e-mail is from someone unknown.
std::string AddSenderIfUnknown(CUserList& users, const std::string& address, const std::string& language);

// The ids, in list order, of the profiles that are still as the receive path
// made them: named by their address, not local, without picture, account,
// servers or friends, and on nobody's friend list. A profile of the family's
// own differs in one of these as soon as it is of any use: a child is local,
// and anyone a child may write to is on a friend list.
std::vector<std::uint32_t> FindUnknownSenders(const CUserList& users);
