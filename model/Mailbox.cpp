#include "model/Mailbox.h"

#include "model/Session.h"
#include "model/StoreFile.h"

#include <algorithm>

void CMailbox::Load(OnDamage onDamage)
{
    LoadStoreFile(
        m_strFileName, [this](CArchive& ar) { ReadRecords<CEmail>(ar, m_arrEmails); }, onDamage);
}

void CMailbox::Save() const
{
    WriteStoreFile(m_strFileName, [this](CArchive& ar) { WriteRecords(ar, m_arrEmails); });
}

CEmail* CMailbox::Add(std::unique_ptr<CEmail> email)
{
    return AddWithReservedId(std::move(email), m_session.NewId());
}

CEmail* CMailbox::AddWithReservedId(std::unique_ptr<CEmail> email, std::uint32_t id)
{
    email->SetId(id);
    m_arrEmails.push_back(std::move(email));
    return m_arrEmails.back().get();
}

void CMailbox::Truncate(int count)
{
    if (count >= 0 && static_cast<std::size_t>(count) < m_arrEmails.size())
        m_arrEmails.resize(static_cast<std::size_t>(count));
}

CEmail* CMailbox::FindById(std::uint32_t id) const
{
    for (const auto& email : m_arrEmails)
    {
        if (email->GetId() == id)
            return email.get();
    }
    return nullptr;
}

std::uint32_t CMailbox::GetLargestId() const
{
    std::uint32_t largest = 0;
    for (const auto& email : m_arrEmails)
        largest = std::max(largest, email->GetId());
    return largest;
}
