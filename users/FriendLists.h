#pragma once
// The two lists with which an adult edits a friend list: "Alle brukere" (users
// who can still become friends) and "Venner". Every row carries the user's id.

#include <QAbstractButton>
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

// Lets the adult pick several rows of `all` at once (Shift, Ctrl, or "Velg
// alle" through `selectAll`).
void AllowSeveral(QListWidget* all, QAbstractButton* selectAll);

// Moves the selected rows of `from`, top to bottom, to the end of `to`;
// returns their ids (none when no row was selected).
std::vector<std::uint32_t> MoveSelectedRows(QListWidget* from, QListWidget* to);

// After `ids` became the friends of the profile named `profileName`: asks
// whether each of them should also have the profile as a friend, so that
// they can write to each other. Yes by default when the profile and all of
// them are children (use this machine).
bool AskFriendsBothWays(QWidget* parent, const CUserList& users, const QString& profileName,
                        bool profileIsChild, const std::vector<std::uint32_t>& ids);
// Puts the profile on the friend list of each of `ids` that lacks it.
void AddToFriendsOf(CUserList& users, std::uint32_t profileId, const std::vector<std::uint32_t>& ids);

} // namespace users
