#include "model/ParentCopies.h"

#include "model/EmailRecords.h"
#include "model/Mailbox.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <charconv>

void CParentCopies::Load(OnDamage onDamage)
{
    LoadRecordsFile(GetFileName(), m_arrCopies, onDamage);
}

void CParentCopies::Save() const
{
    const std::string path = GetFileName();
    if (m_arrCopies.empty() && !platform::IsPlainFile(path))
        return;
    WriteStoreFile(path, [this](CArchive& ar) { WriteRecords(ar, m_arrCopies); });
}

std::string CParentCopies::GetFileName() const
{
    return m_strFileName.empty() ? m_mailbox.GetFileName() + kParentCopiesSuffix : m_strFileName;
}

CEmail* CParentCopies::Add(std::uint32_t emailId, const std::string& from, const std::string& to,
                           std::uint32_t time, const std::string& message)
{
    std::uint32_t largest = 0;
    for (const auto& copy : m_arrCopies)
        largest = std::max(largest, copy->GetId());
    auto copy = std::make_unique<CEmail>();
    copy->SetId(largest + 1);
    copy->SetPath(std::to_string(emailId));
    copy->SetRead(false);
    copy->SetFrom(from);
    copy->SetTo(to);
    copy->SetTime(time);
    copy->SetBody(message);
    m_arrCopies.push_back(std::move(copy));
    return m_arrCopies.back().get();
}

bool CParentCopies::Settle(const std::function<bool(std::uint32_t emailId)>& isStored)
{
    bool changed = false;
    for (const auto& copy : m_arrCopies)
    {
        if (!ParentCopyToGo(*copy) && isStored(ParentCopyOfEmail(*copy)))
        {
            copy->SetRead(true);
            changed = true;
        }
    }
    // The rest copy letters that were never saved: the server still has them.
    return DropFiledRecords(m_arrCopies, [](const CEmail& copy) { return !ParentCopyToGo(copy); }) || changed;
}

std::unique_ptr<CEmail> CParentCopies::Take(std::uint32_t id)
{
    return TakeId(m_arrCopies, id);
}

CEmail* CParentCopies::FindById(std::uint32_t id) const
{
    return FindId(m_arrCopies, id);
}

std::uint32_t ParentCopyOfEmail(const CEmail& copy)
{
    const std::string path = copy.GetPath();
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), id);
    return error == std::errc() && end == path.data() + path.size() ? id : 0;
}
