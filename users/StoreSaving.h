#pragma once
// Saving the user list and the configuration from a dialog: a failure is told
// to the adult in a message box instead of being lost.

#include <cstdint>
#include <string>

class QWidget;
struct CStores;

namespace users
{

// True when saved.
bool SaveUserList(CStores& stores, QWidget* parent);
bool SaveConfiguration(CStores& stores, QWidget* parent);
// Whether the profile `userId` sees the words under the pictures, beside the user list.
bool SaveWordsUnderPictures(CStores& stores, std::uint32_t userId, bool on, QWidget* parent);
// The parent's address that gets copies of the profile's mail (empty: none), beside the user list.
bool SaveParentCopy(CStores& stores, std::uint32_t userId, const std::string& address, QWidget* parent);

} // namespace users
