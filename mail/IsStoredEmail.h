#pragma once
// How the receive side files ask whether a message they were about to store
// got onto disk: by the id of the e-mail it was to become.

#include <cstdint>
#include <functional>

// True when the e-mail with this id is on disk, in the mailbox or the held mail.
using IsStoredEmail = std::function<bool(std::uint32_t emailId)>;
