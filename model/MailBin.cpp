#include "model/MailBin.h"

#include "model/EmailRecords.h"
#include "model/Mailbox.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <utility>

void CMailBin::Load(OnDamage onDamage)
{
    const std::string path = GetFileName();
    if (!platform::IsPlainFile(path))
        return;
    LoadRecordsFile(path, m_arrEmails, onDamage);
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
    return IndexOfId(m_arrEmails, id);
}

std::unique_ptr<CEmail> CMailBin::Take(std::uint32_t id)
{
    return TakeId(m_arrEmails, id);
}

void CMailBin::PutBack(std::unique_ptr<CEmail> email, int index)
{
    InsertAt(m_arrEmails, std::move(email), index);
}

bool CMailBin::DropFiled(const CMailbox& mailbox)
{
    return DropFiledRecords(m_arrEmails, [&mailbox](const CEmail& email)
                            { return mailbox.FindById(email.GetId()) != nullptr; });
}

std::vector<std::unique_ptr<CEmail>> CMailBin::TakeAll()
{
    return std::exchange(m_arrEmails, {});
}

CEmail* CMailBin::FindById(std::uint32_t id) const
{
    return FindId(m_arrEmails, id);
}

std::uint32_t CMailBin::GetLargestId() const
{
    return LargestId(m_arrEmails);
}
