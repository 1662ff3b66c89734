#pragma once
// What becomes of the failures of a fetch: the adult's list of messages
// gets the words (the Norwegian text with the client's English in brackets,
// and the advice for a set-up mistake it may come from), once for the same
// failure in a row rather than at every try; the child sees a picture
// instead (the inbox screen).

#include "mail/MailError.h"

#include <cstdint>
#include <string>
#include <vector>

struct CStores;

// What the adult reads about a failure of a fetch from `server`.
std::string FetchFailureReport(const CStores& stores, const MailFailure& failure, const std::string& server);

// Tells the adult about each failure, unless the list's last message says
// the same already; returns whether the mail could not be fetched (a
// failure before any mail was taken, not one of deleting it afterwards).
bool TellFetchFailures(CStores& stores, const std::vector<MailFailure>& failures, const std::string& server,
                       std::uint32_t time);
