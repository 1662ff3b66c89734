#include "users/FriendLists.h"

#include "model/UserList.h"
#include "platform/gui/Text.h"

#include <algorithm>

namespace users
{

void AddUserRow(QListWidget* list, const CUser& user)
{
    auto* row = new QListWidgetItem(platform::FromCp1252(user.GetName()), list);
    row->setData(Qt::UserRole, QVariant::fromValue(user.GetId()));
}

std::uint32_t RowId(const QListWidgetItem* row)
{
    return row->data(Qt::UserRole).value<std::uint32_t>();
}

std::vector<std::uint32_t> RowIds(const QListWidget* list)
{
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < list->count(); ++i)
        ids.push_back(RowId(list->item(i)));
    return ids;
}

void FillFriends(const CUserList& users, const CUser& profile, QListWidget* friends)
{
    friends->clear();
    for (int i = 0; i < profile.GetFriendCount(); ++i)
    {
        if (const CUser* user = users.FindById(profile.GetFriendAt(i)->GetId()))
            AddUserRow(friends, *user);
    }
}

void FillAllUsers(const CUserList& users, const CUser* profile, const QListWidget* friends, QListWidget* all)
{
    all->clear();
    const std::vector<std::uint32_t> chosen = RowIds(friends);
    for (int i = 0; i < users.GetCount(); ++i)
    {
        const CUser* user = users.GetAt(i);
        const bool isFriend = std::find(chosen.begin(), chosen.end(), user->GetId()) != chosen.end() ||
                              (profile != nullptr && profile->IsFriend(user->GetId()));
        if (user != profile && !isFriend)
            AddUserRow(all, *user);
    }
}

bool MoveSelectedRow(QListWidget* from, QListWidget* to, std::uint32_t* id)
{
    QListWidgetItem* selected = from->currentItem();
    if (selected == nullptr || !selected->isSelected())
        return false;
    QListWidgetItem* row = from->takeItem(from->row(selected));
    if (id != nullptr)
        *id = RowId(row);
    to->addItem(row);
    from->clearSelection();
    from->setCurrentItem(nullptr);
    return true;
}

} // namespace users
