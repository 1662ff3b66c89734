#pragma once
// The two lists with which an adult edits a friend list: "Alle brukere" (users
// who can still become friends) and "Venner". Every row carries the user's id.

#include <QListWidget>
#include <cstdint>
#include <vector>

class CUser;
class CUserList;

namespace users
{

// A row with the user's name and id.
void AddUserRow(QListWidget* list, const CUser& user);
std::uint32_t RowId(const QListWidgetItem* row);
// The ids of the list's rows, top to bottom.
std::vector<std::uint32_t> RowIds(const QListWidget* list);

// Fills `friends` with the profile's friends in friend-list order (entries
// whose user is gone are left out).
void FillFriends(const CUserList& users, const CUser& profile, QListWidget* friends);
// Fills `all` with every user in list order except the profile and the users
// already in `friends`.
void FillAllUsers(const CUserList& users, const CUser* profile, const QListWidget* friends, QListWidget* all);

// Moves the selected row of `from` to the end of `to`; the moved row's id, or
// nothing when no row was selected.
bool MoveSelectedRow(QListWidget* from, QListWidget* to, std::uint32_t* id = nullptr);

} // namespace users
