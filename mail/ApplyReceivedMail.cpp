#include "mail/ApplyReceivedMail.h"

#include "mail/ImapMemory.h"
#include "mail/KeepParentCopies.h"
#include "mail/PendingDeletions.h"
#include "mail/ReceiveTexts.h"
#include "model/HeldMail.h"
#include "model/MailAddress.h"
#include "model/Stores.h"
#include "model/UnknownSenders.h"

#include <exception>
#include <map>
#include <set>
#include <vector>

namespace
{

// The one box about the messages left on the server.
std::string SkippedText(const std::vector<std::string>& skipped)
{
    std::string text = skipped.size() == 1 ? kMessageSkipped : kMessagesSkipped;
    for (const std::string& line : skipped)
        text += "\n" + line;
    return text;
}

// Writes the side files as they are to be should a crash come before the
// mail is saved, or after: what was stored before, and the new messages by
// the e-mails they become (the first message's e-mail is `firstEmailId`,
// the others follow in order).
void WriteAboutToStore(const ReceiveJob& job, const ReceivedMail& mail, std::uint32_t firstEmailId)
{
    std::map<std::string, std::uint32_t> storing;
    std::vector<ImapStoring> imapStoring;
    std::uint32_t emailId = firstEmailId;
    for (const FetchedMessage& message : mail.messages)
    {
        if (!message.uniqueId.empty())
            storing.emplace(message.uniqueId, emailId);
        if (mail.imapSeen && message.uid != 0)
            imapStoring.push_back(ImapStoring{mail.imapSeen->uidValidity, message.uid, emailId, message.key});
        ++emailId;
    }
    if (mail.saveRememberedIds && !storing.empty())
    {
        std::set<std::string> before = mail.rememberedIds;
        for (const auto& [id, email] : storing)
            before.erase(id);
        PendingDeletions(job.pendingDeletionsFile, job.server, job.login).Save(before, storing);
    }
    // A side file that cannot be written now is reported when it is written
    // after the save.
    if (!imapStoring.empty())
        ImapMemory(job.imapMemoryFile, job.server, job.login).Save(job.imapSeen, imapStoring);
}

// Saves the held mail, the mailbox and then the user list. Held mail or a
// mailbox that cannot be saved is cut back to what it held before the fetch;
// so is the held mail when the mailbox cannot be saved.
void SaveStores(CStores& stores, int countBefore, int heldBefore, AppliedMail& result)
{
    const bool heldAdded = stores.held.GetCount() > heldBefore;
    if (heldAdded)
    {
        try
        {
            stores.held.Save();
        }
        catch (const std::exception& error)
        {
            result.saved = false;
            result.held = 0;
            stores.held.Truncate(heldBefore);
            stores.mailbox.Truncate(countBefore);
            result.errors.push_back(kMailNotSaved + std::string(error.what()));
            return;
        }
    }
    try
    {
        stores.mailbox.Save();
    }
    catch (const std::exception& error)
    {
        result.saved = false;
        result.held = 0;
        stores.mailbox.Truncate(countBefore);
        result.errors.push_back(kMailNotSaved + std::string(error.what()));
        if (heldAdded)
        {
            // The server keeps these messages too: they must not wait twice.
            stores.held.Truncate(heldBefore);
            try
            {
                stores.held.Save();
            }
            catch (const std::exception& heldError)
            {
                result.errors.push_back(kHeldMailNotSaved + std::string(heldError.what()));
            }
        }
        return;
    }
    try
    {
        stores.users.Save();
    }
    catch (const std::exception& error)
    {
        // The e-mails are kept; the new senders stay in memory for the next save.
        result.errors.push_back(error.what());
    }
}

// Counts the dropped mail of blocked senders for the adult to see. Only once
// the rest is saved: unsaved mail stays on the server and comes again.
void CountBlocked(CStores& stores, const std::string& reader, const std::vector<std::string>& senders,
                  AppliedMail& result)
{
    if (senders.empty())
        return;
    for (const std::string& sender : senders)
        stores.held.GetBlocked().CountDropped(reader, sender);
    result.blocked = static_cast<int>(senders.size());
    try
    {
        stores.held.SaveBlocked();
    }
    catch (const std::exception& error)
    {
        result.errors.push_back(kBlockedNotSaved + std::string(error.what()));
    }
}

} // namespace

void ReadSideFiles(ReceiveJob& job, const CStores& stores)
{
    const IsStoredEmail isStored = [&stores](std::uint32_t emailId)
    { return stores.mailbox.FindById(emailId) != nullptr || stores.held.FindById(emailId) != nullptr; };
    bool storingFound = false;
    const PendingDeletions pending(job.pendingDeletionsFile, job.server, job.login);
    job.storedIds = pending.Load(isStored, &storingFound);
    if (storingFound)
        pending.Save(job.storedIds);
    const ImapMemory memory(job.imapMemoryFile, job.server, job.login);
    job.imapSeen = memory.Load(isStored, &storingFound);
    if (storingFound)
        memory.Save(job.imapSeen);
}

AppliedMail ApplyReceivedMail(CStores& stores, const ReceiveJob& job, const ReceivedMail& mail)
{
    AppliedMail result;
    std::vector<std::string> blockedSenders;
    const int countBefore = stores.mailbox.GetCount();
    const int heldBefore = stores.held.GetCount();
    bool filed = false;
    std::uint32_t firstId = 0;
    std::vector<LetterToCopy> copies;
    try
    {
        if (mail.idsToReserve > 0)
        {
            firstId = stores.session.ReserveIds(mail.idsToReserve);
            std::uint32_t nextId = firstId;
            for (const FetchedMessage& message : mail.messages)
            {
                if (stores.held.GetBlocked().IsBlocked(job.to, message.sender))
                {
                    // Neither filed nor held; counted once the rest is saved.
                    // Its id goes unused, so that the others keep theirs.
                    blockedSenders.push_back(message.sender);
                    ++nextId;
                    continue;
                }
                auto email = std::make_unique<CEmail>();
                email->SetRead(false);
                email->SetTo(job.to);
                email->SetTime(message.time);
                email->SetBody(message.body);
                email->SetMimeHeaders(message.mimeHeaders);
                const bool held = IsHeldSender(job.friends, message.sender, job.holdStrangers);
                if (GetsParentCopy(job, message))
                {
                    const CopyReason reason = !held                             ? CopyReason::Received
                                              : IsUsableAddress(message.sender) ? CopyReason::WaitsStranger
                                                                                : CopyReason::WaitsNoAddress;
                    copies.push_back({nextId, reason, &message});
                }
                if (held)
                {
                    // Nobody is made for its sender until an adult lets it through.
                    email->SetFrom(IsUsableAddress(message.sender) ? message.sender : std::string());
                    email->SetId(nextId++);
                    stores.held.Add(std::move(email), message.heldHeaders);
                    ++result.held;
                    continue;
                }
                email->SetFrom(AddSenderIfUnknown(stores.users, message.sender, job.language));
                email->DecodeSymbols(stores.session, stores.languages, stores.symbols);
                stores.mailbox.AddWithReservedId(std::move(email), nextId++);
            }
            filed = true;
        }
    }
    catch (const std::exception& error)
    {
        // No more ids, or the configuration cannot be written: nothing is
        // filed, and the deletions are taken back.
        stores.mailbox.Truncate(countBefore);
        stores.held.Truncate(heldBefore);
        result.held = 0;
        result.saved = false;
        result.errors.push_back(error.what());
    }
    // The parent's copies are on disk before the letters, so that no moment loses one.
    std::string copiesError;
    std::vector<std::uint32_t> copyIds;
    if (filed && !copies.empty() && !KeepParentCopies(stores, job, copies, copyIds, copiesError))
    {
        stores.mailbox.Truncate(countBefore);
        stores.held.Truncate(heldBefore);
        result.held = 0;
        result.saved = false;
        result.errors.push_back(copiesError);
        filed = false;
    }
    if (filed && !mail.messages.empty())
        WriteAboutToStore(job, mail, firstId);
    if (copiesError.empty())
        SaveStores(stores, countBefore, heldBefore, result);
    if (!copyIds.empty())
        SettleParentCopies(stores, copyIds, result.saved, result.errors);
    if (result.saved)
        CountBlocked(stores, job.to, blockedSenders, result);
    if (result.saved && mail.saveRememberedIds &&
        !PendingDeletions(job.pendingDeletionsFile, job.server, job.login).Save(mail.rememberedIds) &&
        job.keepOnServer)
    {
        // Mail left on the server is then not known again.
        result.errors.push_back(kKeptIdsNotSaved + job.pendingDeletionsFile);
    }
    if (result.saved && mail.imapSeen &&
        !ImapMemory(job.imapMemoryFile, job.server, job.login).Save(*mail.imapSeen))
        result.errors.push_back(kImapMemoryNotSaved);
    return result;
}

std::vector<std::string> ReceiveBoxes(const ReceivedMail& mail, const AppliedMail& applied)
{
    std::vector<std::string> boxes;
    for (const MailFailure& failure : mail.failures)
        boxes.push_back(MailFailureText(failure.task, failure.error));
    if (!mail.sideFileError.empty())
        boxes.push_back(mail.sideFileError);
    if (mail.keepRefused)
        boxes.push_back(kKeepNeedsUniqueIds);
    boxes.insert(boxes.end(), applied.errors.begin(), applied.errors.end());
    if (!mail.skipped.empty())
        boxes.push_back(SkippedText(mail.skipped));
    return boxes;
}
