#include "users/FriendLists.h"

#include "model/UserList.h"
#include "platform/gui/Prompts.h"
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

void AllowSeveral(QListWidget* all, QAbstractButton* selectAll)
{
    all->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QObject::connect(selectAll, &QAbstractButton::clicked, all,
                     [all]
                     {
                         all->selectAll();
                         all->setFocus();
                     });
}

std::vector<std::uint32_t> MoveSelectedRows(QListWidget* from, QListWidget* to)
{
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < from->count();)
    {
        if (!from->item(i)->isSelected())
        {
            ++i;
            continue;
        }
        QListWidgetItem* row = from->takeItem(i);
        row->setSelected(false);
        ids.push_back(RowId(row));
        to->addItem(row);
    }
    from->clearSelection();
    from->setCurrentItem(nullptr);
    return ids;
}

bool AskFriendsBothWays(QWidget* parent, const CUserList& users, const QString& profileName,
                        bool profileIsChild, const std::vector<std::uint32_t>& ids)
{
    QStringList names;
    bool allChildren = profileIsChild;
    for (const std::uint32_t id : ids)
    {
        if (const CUser* user = users.FindById(id))
        {
            names << platform::FromCp1252(user->GetName());
            allChildren = allChildren && user->IsLocal();
        }
    }
    if (names.isEmpty())
        return false;
    // A whole class is named by its first few.
    constexpr qsizetype kNamed = 8;
    if (names.size() > kNamed + 1)
    {
        const qsizetype others = names.size() - kNamed;
        names.resize(kNamed);
        names << QStringLiteral("%1 andre").arg(others);
    }
    const QString last = names.takeLast();
    const QString who =
        names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" og ") + last;
    const QString profile = profileName.isEmpty() ? QStringLiteral("den nye brukeren") : profileName;
    return platform::Ask(
        parent,
        QStringLiteral("Skal %1 også få %2 som venn, så de kan skrive til hverandre?").arg(who, profile),
        allChildren);
}

void AddToFriendsOf(CUserList& users, std::uint32_t profileId, const std::vector<std::uint32_t>& ids)
{
    for (const std::uint32_t id : ids)
    {
        CUser* user = users.FindById(id);
        if (user != nullptr && id != profileId && !user->IsFriend(profileId))
            user->AddFriend(profileId, std::string());
    }
}

} // namespace users
