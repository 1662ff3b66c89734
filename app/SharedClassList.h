#pragma once
// The class list a school shares between its computers (school.conf's
// class-list), read at every start: each computer keeps its own stores and
// brings in the children the list adds or changes, with the passwords sealed
// for this computer as every import seals them.

#include "platform/settings/SchoolSettings.h"

#include <cstdint>
#include <string>

struct CStores;

namespace app
{

enum class SharedListOutcome
{
    None,       // no shared list named
    Unchanged,  // the same bytes as at the last read: nothing to do
    Imported,   // brought in; `usersChanged` says whether the user list changed
    Refused,    // a bad row or file: nothing imported, the adult told
    Unreadable, // missing, unreadable or being written: tried again at the next start, the adult told
};

struct SharedListResult
{
    SharedListOutcome outcome = SharedListOutcome::None;
    bool usersChanged = false;
};

// Reads the school's shared class list into the stores (the user list and the
// class roster saved when changed) when its bytes differ from those last read
// here, which a file beside the user list remembers. What went wrong, and what
// a read changed, goes to the adult's messages.
SharedListResult ReadSharedClassList(CStores& stores, const platform::CSchoolSettings& school,
                                     std::uint32_t now);

// The file that remembers the last read: beside the user list.
std::string SharedListMarkPath(const CStores& stores);

} // namespace app
