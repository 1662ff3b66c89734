#include "model/Outbox.h"

#include "model/EmailRecords.h"
#include "model/Mailbox.h"
#include "platform/FileIo.h"

#include <algorithm>

void COutbox::Load(OnDamage onDamage)
{
    // An empty outbox is the usual case: no file is made for it.
    const std::string path = GetFileName();
    if (!platform::IsPlainFile(path))
        return;
    LoadStoreFile(
        path, [this](CArchive& ar) { ReadRecords<CEmail>(ar, m_arrLetters); }, onDamage);
}

void COutbox::Save() const
{
    WriteStoreFile(GetFileName(), [this](CArchive& ar) { WriteRecords(ar, m_arrLetters); });
}

std::string COutbox::GetFileName() const
{
    return m_strFileName.empty() ? m_mailbox.GetFileName() + kOutboxSuffix : m_strFileName;
}

CEmail* COutbox::Add(const std::string& from, const std::string& to, const std::string& line,
                     std::uint32_t time, const std::string& uniqueText)
{
    std::uint32_t largest = 0;
    for (const auto& letter : m_arrLetters)
        largest = std::max(largest, letter->GetId());
    auto letter = std::make_unique<CEmail>();
    letter->SetId(largest + 1);
    letter->SetPath(uniqueText);
    letter->SetFrom(from);
    letter->SetTo(to);
    letter->SetBody(line);
    letter->SetTime(time);
    m_arrLetters.push_back(std::move(letter));
    return m_arrLetters.back().get();
}

int COutbox::IndexOf(std::uint32_t id) const
{
    return IndexOfId(m_arrLetters, id);
}

std::unique_ptr<CEmail> COutbox::Take(std::uint32_t id)
{
    return TakeId(m_arrLetters, id);
}

void COutbox::PutBack(std::unique_ptr<CEmail> letter, int index)
{
    InsertAt(m_arrLetters, std::move(letter), index);
}

CEmail* COutbox::FindById(std::uint32_t id) const
{
    return FindId(m_arrLetters, id);
}

void COutbox::SetInFlight(std::uint32_t id, bool inFlight)
{
    if (inFlight)
        m_inFlight.insert(id);
    else
        m_inFlight.erase(id);
}
