#include "model/UnknownSenders.h"

#include "model/MailAddress.h"
#include "model/UserList.h"

#include <memory>
#include <unordered_set>

std::string AddSenderIfUnknown(CUserList& users, const std::string& address, const std::string& language)
{
    if (!IsUsableAddress(address))
        return {};
    if (users.FindIdByEmail(address) < 0)
    {
        CUser* added = users.Add(std::make_unique<CUser>());
        added->SetName(address);
        added->SetEmail(address);
        added->SetLanguage(language);
        added->SetLocal(false, 0);
    }
    return address;
}

std::vector<std::uint32_t> FindUnknownSenders(const CUserList& users)
{
    std::unordered_set<std::uint32_t> someonesFriend;
    for (int i = 0; i < users.GetCount(); ++i)
    {
        const CUser* user = users.GetAt(i);
        for (int f = 0; f < user->GetFriendCount(); ++f)
            someonesFriend.insert(user->GetFriendAt(f)->GetId());
    }
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < users.GetCount(); ++i)
    {
        const CUser* user = users.GetAt(i);
        const bool asReceived =
            user->GetName() == user->GetEmail() && !user->IsLocal() && user->GetPath().empty() &&
            user->GetLogin().empty() && user->GetPassword().empty() && !user->IsPasswordUnreadable() &&
            user->GetSmtpServer().empty() && user->GetPop3Server().empty() && user->GetFriendCount() == 0;
        if (asReceived && !someonesFriend.contains(user->GetId()))
            ids.push_back(user->GetId());
    }
    return ids;
}
