#include "app/SchoolDefaults.h"

#include "model/Stores.h"

namespace app
{

void ApplySchoolDefaults(CStores& stores, const platform::CSchoolSettings& school, std::uint32_t now)
{
    CSession& session = stores.session;
    const bool locked = school.IsLocked(platform::SchoolSetting::Servers);
    const bool ownServers = !session.GetSmtpServer().empty() || !session.GetPop3Server().empty();
    if (locked || (!ownServers && (!school.smtpServer.empty() || !school.pop3Server.empty())))
    {
        session.SetSmtpServer(school.smtpServer);
        session.SetPop3Server(school.pop3Server);
    }
    if (school.problem.empty())
        return;
    CAdultMessages& messages = stores.adultMessages;
    const int count = messages.GetCount();
    if (count > 0 && messages.GetAt(count - 1).text == school.problem)
        return;
    messages.Add(now, school.problem);
    messages.Save();
}

} // namespace app
