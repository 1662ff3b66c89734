#include "screens/inbox/FetchFailures.h"

#include "mail/MailProviders.h"
#include "model/Stores.h"
#include "screens/send/LetterJob.h"

std::string FetchFailureReport(const CStores& stores, const MailFailure& failure, const std::string& server)
{
    std::string text = MailFailureText(failure.task, failure.error);
    const std::string advice =
        MailSetupAdvice(failure.task, failure.error, server,
                        LoadMailProviders(stores.session.GetShippedFolder() + kMailProvidersFile).providers);
    if (!advice.empty())
        text += "\n\n" + advice;
    return text;
}

bool TellFetchFailures(CStores& stores, const std::vector<MailFailure>& failures, const std::string& server,
                       std::uint32_t time)
{
    bool notFetched = false;
    for (const MailFailure& failure : failures)
    {
        if (MailTroubleOf(failure.error) == MailTrouble::Stopped)
            continue;
        notFetched = notFetched || failure.task != MailTask::Delete;
        std::string text = FetchFailureReport(stores, failure, server);
        // A server that stays away, or a password that stays wrong, is told
        // once, not at every visit to the inbox.
        const int count = stores.adultMessages.GetCount();
        if (count == 0 || stores.adultMessages.GetAt(count - 1).text != text)
            TellAdult(stores, time, std::move(text));
    }
    return notFetched;
}
