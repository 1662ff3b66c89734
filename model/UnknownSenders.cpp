#include "model/UnknownSenders.h"

#include "model/MailAddress.h"
#include "model/UserList.h"

#include <memory>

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
