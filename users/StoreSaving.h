#pragma once
// Saving the user list and the configuration from a dialog: a failure is told
// to the adult in a message box instead of being lost.

class QWidget;
struct CStores;

namespace users
{

// True when saved.
bool SaveUserList(CStores& stores, QWidget* parent);
bool SaveConfiguration(CStores& stores, QWidget* parent);

} // namespace users
