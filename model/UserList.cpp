#include "model/UserList.h"

#include "model/MailAddress.h"
#include "model/Session.h"
#include "model/StoreFile.h"

#include <algorithm>

std::string CUserList::GetFileName() const
{
    return m_strFileName.empty() ? m_session.GetFolder() + "userlist.vimlo" : m_strFileName;
}

void CUserList::Load(OnDamage onDamage)
{
    LoadStoreFile(
        GetFileName(), [this](CArchive& ar) { ReadRecords<CUser>(ar, m_arrUsers); }, onDamage,
        &m_arrWarnings);
}

void CUserList::Save() const
{
    WriteStoreFile(GetFileName(), [this](CArchive& ar) { WriteRecords(ar, m_arrUsers); });
}

CUser* CUserList::Add(std::unique_ptr<CUser> user)
{
    user->SetId(m_session.NewId());
    user->SetReserved2(0);
    m_arrUsers.push_back(std::move(user));
    return m_arrUsers.back().get();
}

void CUserList::Remove(std::uint32_t id)
{
    RemoveUnsaved(id);
    Save();
}

void CUserList::Remove(const std::vector<std::uint32_t>& ids)
{
    for (const std::uint32_t id : ids)
        RemoveUnsaved(id);
    Save();
}

void CUserList::RemoveUnsaved(std::uint32_t id)
{
    const auto found = std::find_if(m_arrUsers.begin(), m_arrUsers.end(),
                                    [id](const auto& user) { return user->GetId() == id; });
    if (found != m_arrUsers.end())
    {
        for (const auto& user : m_arrUsers)
            user->RemoveAllFriends(id);
        m_arrUsers.erase(found);
    }
}

CUser* CUserList::FindById(std::uint32_t id) const
{
    for (const auto& user : m_arrUsers)
    {
        if (user->GetId() == id)
            return user.get();
    }
    return nullptr;
}

std::int64_t CUserList::FindIdByEmail(const std::string& email) const
{
    for (const auto& user : m_arrUsers)
    {
        if (SameAddress(user->GetEmail(), email))
            return user->GetId();
    }
    return -1;
}

std::uint32_t CUserList::GetLargestId() const
{
    std::uint32_t largest = 0;
    for (const auto& user : m_arrUsers)
    {
        largest = std::max(largest, user->GetId());
        for (int i = 0; i < user->GetFriendCount(); ++i)
            largest = std::max(largest, user->GetFriendAt(i)->GetId());
    }
    return largest;
}
