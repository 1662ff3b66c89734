#pragma once
// The parent who gets a copy of a child's mail (the adult names the address
// in the user editor; platform/settings/ParentCopyAddresses.h keeps it), as
// the send and receive paths ask for it, with what would make the copies go
// round: an address that is the child's own gets none, and neither does a
// letter to the parent.

#include <string>

class CUser;
struct CStores;

// The parent's address for `child`; empty when the copies are off, when the
// address is not one mail can carry, or when it is the child's own (the
// copies would land in the child's mailbox and be copied again).
std::string ParentCopyAddressOf(const CStores& stores, const CUser& child);

// The blind copy of a letter from `sender` (none: no copy) to `to`: the
// parent's address, unless the parent is the one written to.
std::string BlindCopyOf(const CStores& stores, const CUser* sender, const std::string& to);
