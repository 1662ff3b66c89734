#include "model/MailBin.h"

#include "model/Mailbox.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <utility>

void CMailBin::Load(OnDamage onDamage)
{
    // An empty bin is the usual case: no empty file is made for it.
    const std::string path = GetFileName();
    if (!platform::IsPlainFile(path))
        return;
    LoadStoreFile(
        path, [this](CArchive& ar) { ReadRecords<CEmail>(ar, m_arrEmails); }, onDamage);
    LoadMimeHeaderFile(path + CMailbox::kMimeSuffix, m_arrEmails);
}

void CMailBin::Save() const
{
    WriteStoreFile(GetFileName(), [this](CArchive& ar) { WriteRecords(ar, m_arrEmails); });
    SaveMimeHeaderFile(GetFileName() + CMailbox::kMimeSuffix, m_arrEmails);
}

std::string CMailBin::GetFileName() const
{
    return m_strFileName.empty() ? m_mailbox.GetFileName() + kMailBinSuffix : m_strFileName;
}

CEmail* CMailBin::Add(std::unique_ptr<CEmail> email)
{
    m_arrEmails.push_back(std::move(email));
    return m_arrEmails.back().get();
}

int CMailBin::IndexOf(std::uint32_t id) const
{
    for (std::size_t i = 0; i < m_arrEmails.size(); ++i)
    {
        if (m_arrEmails[i]->GetId() == id)
            return static_cast<int>(i);
    }
    return -1;
}

std::unique_ptr<CEmail> CMailBin::Take(std::uint32_t id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return nullptr;
    std::unique_ptr<CEmail> taken = std::move(m_arrEmails[static_cast<std::size_t>(index)]);
    m_arrEmails.erase(m_arrEmails.begin() + index);
    return taken;
}

void CMailBin::PutBack(std::unique_ptr<CEmail> email, int index)
{
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, GetCount()));
    m_arrEmails.insert(m_arrEmails.begin() + static_cast<std::ptrdiff_t>(at), std::move(email));
}

bool CMailBin::DropFiled(const CMailbox& mailbox)
{
    const auto filed = std::remove_if(m_arrEmails.begin(), m_arrEmails.end(),
                                      [&mailbox](const std::unique_ptr<CEmail>& email)
                                      { return mailbox.FindById(email->GetId()) != nullptr; });
    const bool any = filed != m_arrEmails.end();
    m_arrEmails.erase(filed, m_arrEmails.end());
    return any;
}

std::vector<std::unique_ptr<CEmail>> CMailBin::TakeAll()
{
    return std::exchange(m_arrEmails, {});
}

CEmail* CMailBin::FindById(std::uint32_t id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : GetAt(index);
}

std::uint32_t CMailBin::GetLargestId() const
{
    std::uint32_t largest = 0;
    for (const auto& email : m_arrEmails)
        largest = std::max(largest, email->GetId());
    return largest;
}
