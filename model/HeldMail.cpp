#include "model/HeldMail.h"

#include "model/EmailRecords.h"
#include "model/HeldHeaderFile.h"
#include "model/MailAddress.h"
#include "model/Stores.h"
#include "model/UnknownSenders.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <exception>

namespace
{

// What is shown when a held e-mail cannot be put into the mailbox.
constexpr const char* kNotReleased = "Beklager, men e-posten kunne ikke slippes fram.\n\n";
// What is shown when the new friend cannot be saved.
constexpr const char* kFriendNotSaved = "Endringene kunne ikke lagres:\n";

} // namespace

void CHeldMail::Load(OnDamage onDamage)
{
    // Nothing held is the usual case: no empty file is made for it.
    const std::string path = GetFileName();
    m_blocked.Load(GetBlockedFileName());
    if (!platform::IsPlainFile(path))
        return;
    LoadStoreFile(
        path, [this](CArchive& ar) { ReadRecords<CEmail>(ar, m_arrEmails); }, onDamage);
    LoadMimeHeaderFile(path + CMailbox::kMimeSuffix, m_arrEmails);
    m_headersOfId = LoadHeldHeaderFile(path + kHeldHeadersSuffix);
}

void CHeldMail::Save() const
{
    m_mailbox.FinishPendingLoad();
    // The side file first: lines of an id the held file does not have are
    // never shown, while a held e-mail whose lines were lost would be.
    std::map<std::uint32_t, std::string> held;
    for (const auto& email : m_arrEmails)
    {
        if (const auto found = m_headersOfId.find(email->GetId()); found != m_headersOfId.end())
            held.insert(*found);
    }
    SaveHeldHeaderFile(GetFileName() + kHeldHeadersSuffix, held);
    WriteStoreFile(GetFileName(), [this](CArchive& ar) { WriteRecords(ar, m_arrEmails); });
    SaveMimeHeaderFile(GetFileName() + CMailbox::kMimeSuffix, m_arrEmails);
}

std::string CHeldMail::GetFileName() const
{
    return m_strFileName.empty() ? m_mailbox.GetFileName() + kHeldMailSuffix : m_strFileName;
}

CBlockedSenders& CHeldMail::GetBlocked()
{
    m_mailbox.FinishPendingLoad();
    return m_blocked;
}

const CBlockedSenders& CHeldMail::GetBlocked() const
{
    m_mailbox.FinishPendingLoad();
    return m_blocked;
}

std::string CHeldMail::GetBlockedFileName() const
{
    return m_mailbox.GetFileName() + kBlockedSendersSuffix;
}

CEmail* CHeldMail::Add(std::unique_ptr<CEmail> email, std::string headerLines)
{
    m_mailbox.FinishPendingLoad();
    if (headerLines.empty())
        m_headersOfId.erase(email->GetId());
    else
        m_headersOfId[email->GetId()] = std::move(headerLines);
    m_arrEmails.push_back(std::move(email));
    return m_arrEmails.back().get();
}

std::string CHeldMail::GetHeaderLines(std::uint32_t id) const
{
    m_mailbox.FinishPendingLoad();
    const auto found = m_headersOfId.find(id);
    return found == m_headersOfId.end() ? std::string() : found->second;
}

int CHeldMail::IndexOf(std::uint32_t id) const
{
    m_mailbox.FinishPendingLoad();
    return IndexOfId(m_arrEmails, id);
}

std::unique_ptr<CEmail> CHeldMail::Take(std::uint32_t id)
{
    m_mailbox.FinishPendingLoad();
    return TakeId(m_arrEmails, id);
}

void CHeldMail::PutBack(std::unique_ptr<CEmail> email, int index)
{
    m_mailbox.FinishPendingLoad();
    InsertAt(m_arrEmails, std::move(email), index);
}

void CHeldMail::Truncate(int count)
{
    m_mailbox.FinishPendingLoad();
    if (count >= 0 && static_cast<std::size_t>(count) < m_arrEmails.size())
        m_arrEmails.resize(static_cast<std::size_t>(count));
}

bool CHeldMail::DropFiled(const CMailbox& mailbox)
{
    return DropFiledRecords(m_arrEmails, [&mailbox](const CEmail& email)
                            { return mailbox.FindById(email.GetId()) != nullptr; });
}

int CHeldMail::GetCount() const
{
    m_mailbox.FinishPendingLoad();
    return static_cast<int>(m_arrEmails.size());
}

CEmail* CHeldMail::GetAt(int index) const
{
    m_mailbox.FinishPendingLoad();
    return m_arrEmails.at(static_cast<std::size_t>(index)).get();
}

CEmail* CHeldMail::FindById(std::uint32_t id) const
{
    m_mailbox.FinishPendingLoad();
    return FindId(m_arrEmails, id);
}

std::uint32_t CHeldMail::GetLargestId() const
{
    return LargestId(m_arrEmails);
}

std::vector<std::string> FriendAddresses(const CUserList& users, const CUser& reader)
{
    std::vector<std::string> addresses;
    for (int i = 0; i < reader.GetFriendCount(); ++i)
    {
        const CUser* person = users.FindById(reader.GetFriendAt(i)->GetId());
        if (person != nullptr && !person->GetEmail().empty())
            addresses.push_back(person->GetEmail());
    }
    return addresses;
}

bool IsHeldSender(const std::vector<std::string>& friendAddresses, const std::string& sender,
                  bool holdStrangers)
{
    if (!IsUsableAddress(sender))
        return true;
    if (!holdStrangers)
        return false;
    return std::none_of(friendAddresses.begin(), friendAddresses.end(),
                        [&sender](const std::string& address) { return SameAddress(address, sender); });
}

std::vector<CUser*> HeldMailReaders(const CUserList& users, const CEmail& email)
{
    std::vector<CUser*> local;
    std::vector<CUser*> any;
    for (int i = 0; i < users.GetCount(); ++i)
    {
        CUser* user = users.GetAt(i);
        if (!SameAddress(user->GetEmail(), email.GetTo()))
            continue;
        any.push_back(user);
        if (user->IsLocal())
            local.push_back(user);
    }
    return local.empty() ? any : local;
}

std::vector<std::string> ReleaseHeldMail(CStores& stores, std::uint32_t id, ReleaseAs how)
{
    std::vector<std::string> errors;
    const CEmail* held = stores.held.FindById(id);
    if (held == nullptr)
        return errors;

    // Into the mailbox first, with the id it has: until the held mail is
    // saved without it, a restart finds it there and lets go of it.
    auto email = std::make_unique<CEmail>();
    email->SetRead(false);
    email->SetTo(held->GetTo());
    email->SetFrom(held->GetFrom());
    email->SetTime(held->GetTime());
    email->SetBody(held->GetBody());
    email->SetMimeHeaders(held->GetMimeHeaders());
    const int countBefore = stores.mailbox.GetCount();
    stores.mailbox.AddWithReservedId(std::move(email), id);
    try
    {
        stores.mailbox.Save();
    }
    catch (const std::exception& error)
    {
        stores.mailbox.Truncate(countBefore);
        errors.push_back(kNotReleased + std::string(error.what()));
        return errors;
    }

    // The sender gets a profile if nobody has the address, so that the inbox
    // can say who wrote; only when the adult says so does he or she become
    // the readers' friend. Mail without an address has nobody to befriend.
    if (IsUsableAddress(held->GetFrom()))
    {
        try
        {
            const std::vector<CUser*> readers = HeldMailReaders(stores.users, *held);
            AddSenderIfUnknown(stores.users, held->GetFrom(),
                               readers.empty() ? std::string() : readers.front()->GetLanguage());
            const auto sender = static_cast<std::uint32_t>(stores.users.FindIdByEmail(held->GetFrom()));
            for (CUser* reader : readers)
            {
                if (how == ReleaseAs::Friend && reader->GetId() != sender && !reader->IsFriend(sender))
                    reader->AddFriend(sender, "");
            }
            stores.users.Save();
        }
        catch (const std::exception& error)
        {
            // What changed stays in memory and is saved with the next change.
            errors.push_back(kFriendNotSaved + std::string(error.what()));
        }
    }

    stores.held.Take(id);
    try
    {
        stores.held.Save();
    }
    catch (const std::exception&)
    {
        // The mailbox has it: the next start lets go of it all the same.
    }
    return errors;
}

std::vector<std::string> DeleteHeldMail(CStores& stores, std::uint32_t id)
{
    std::vector<std::string> errors;
    const int index = stores.held.IndexOf(id);
    if (index < 0)
        return errors;
    std::unique_ptr<CEmail> taken = stores.held.Take(id);
    try
    {
        stores.held.Save();
    }
    catch (const std::exception& error)
    {
        stores.held.PutBack(std::move(taken), index);
        errors.push_back(kHeldMailNotSaved + std::string(error.what()));
    }
    return errors;
}

std::vector<std::string> BlockHeldSender(CStores& stores, std::uint32_t id)
{
    std::vector<std::string> errors;
    const CEmail* held = stores.held.FindById(id);
    if (held == nullptr || !IsUsableAddress(held->GetFrom()))
        return errors;
    const std::string reader = held->GetTo();
    const std::string sender = held->GetFrom();
    const bool added = stores.held.GetBlocked().Block(reader, sender);
    try
    {
        stores.held.SaveBlocked();
    }
    catch (const std::exception& error)
    {
        if (added)
            stores.held.GetBlocked().Unblock(reader, sender);
        errors.push_back(kBlockedNotSaved + std::string(error.what()));
        return errors;
    }
    std::vector<std::string> deleted = DeleteHeldMail(stores, id);
    errors.insert(errors.end(), deleted.begin(), deleted.end());
    return errors;
}

std::vector<std::string> UnblockSender(CStores& stores, const std::string& reader, const std::string& sender)
{
    std::vector<std::string> errors;
    CBlockedSenders& blocked = stores.held.GetBlocked();
    const CBlockedSenders before = blocked;
    if (!blocked.Unblock(reader, sender))
        return errors;
    try
    {
        stores.held.SaveBlocked();
    }
    catch (const std::exception& error)
    {
        blocked = before; // back as it was, count and place
        errors.push_back(kBlockedNotSaved + std::string(error.what()));
    }
    return errors;
}
