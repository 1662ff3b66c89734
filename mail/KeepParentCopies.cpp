#include "mail/KeepParentCopies.h"

#include "mail/PictureMail.h"
#include "model/MailAddress.h"
#include "model/Stores.h"
#include "platform/Clock.h"

#include <exception>

bool GetsParentCopy(const ReceiveJob& job, const FetchedMessage& message)
{
    return !job.parentCopy.empty() && !IsParentCopy(message.headerBlock) &&
           !SameAddress(message.sender, job.parentCopy);
}

bool KeepParentCopies(CStores& stores, const ReceiveJob& job, const std::vector<LetterToCopy>& letters,
                      std::vector<std::uint32_t>& copyIds, std::string& error)
{
    copyIds.clear();
    const auto now = static_cast<std::uint32_t>(platform::Now());
    for (const LetterToCopy& letter : letters)
    {
        ParentCopyLetter copy;
        copy.childName = job.readerName;
        copy.childAddress = job.to;
        copy.parentAddress = job.parentCopy;
        copy.reason = letter.reason;
        copy.headerBlock = letter.message->headerBlock;
        copy.body = letter.message->body;
        copy.heldHeaders = letter.message->heldHeaders;
        copyIds.push_back(
            stores.parentCopies
                .Add(letter.emailId, job.to, job.parentCopy, now, BuildParentCopy(copy, NewUniqueText()))
                ->GetId());
    }
    try
    {
        stores.parentCopies.Save();
        return true;
    }
    catch (const std::exception& failure)
    {
        for (const std::uint32_t id : copyIds)
            stores.parentCopies.Take(id);
        copyIds.clear();
        error = kParentCopiesNotKept + std::string(failure.what());
        return false;
    }
}

void SettleParentCopies(CStores& stores, const std::vector<std::uint32_t>& copyIds, bool lettersSaved,
                        std::vector<std::string>& errors)
{
    for (const std::uint32_t id : copyIds)
    {
        if (!lettersSaved)
            stores.parentCopies.Take(id);
        else if (CEmail* copy = stores.parentCopies.FindById(id))
            copy->SetRead(true);
    }
    try
    {
        stores.parentCopies.Save();
    }
    catch (const std::exception& failure)
    {
        // On disk they wait unsettled: the retry settles them by their letters.
        errors.push_back(kParentCopiesNotSaved + std::string(failure.what()));
    }
}
