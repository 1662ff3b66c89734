#include "model/Outbox.h"

#include "model/EmailRecords.h"
#include "model/Mailbox.h"
#include "platform/FileIo.h"

#include <algorithm>

void COutbox::Load(OnDamage onDamage)
{
    LoadRecordsFile(GetFileName(), m_arrLetters, onDamage);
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
    return AppendLetter(m_arrLetters, from, to, line, time, uniqueText);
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
