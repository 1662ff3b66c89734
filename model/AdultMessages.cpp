#include "model/AdultMessages.h"

#include "model/Mailbox.h"
#include "platform/FileIo.h"

void CAdultMessages::Load(OnDamage onDamage)
{
    const std::string path = GetFileName();
    if (!platform::IsPlainFile(path))
        return;
    LoadStoreFile(
        path,
        [this](CArchive& ar)
        {
            const std::uint32_t count = ar.ReadDword();
            for (std::uint32_t i = 0; i < count; ++i)
            {
                AdultMessage message;
                message.time = ar.ReadDword();
                message.text = ar.ReadString();
                m_arrMessages.push_back(std::move(message));
            }
        },
        onDamage);
}

void CAdultMessages::Save() const
{
    WriteStoreFile(GetFileName(),
                   [this](CArchive& ar)
                   {
                       ar.WriteDword(static_cast<std::uint32_t>(m_arrMessages.size()));
                       for (const AdultMessage& message : m_arrMessages)
                       {
                           ar.WriteDword(message.time);
                           ar.WriteString(message.text);
                       }
                   });
}

std::string CAdultMessages::GetFileName() const
{
    return m_strFileName.empty() ? m_mailbox.GetFileName() + kAdultMessagesSuffix : m_strFileName;
}

void CAdultMessages::Add(std::uint32_t time, std::string text)
{
    m_arrMessages.push_back({time, std::move(text)});
    if (m_arrMessages.size() > static_cast<std::size_t>(kMaxMessages))
        m_arrMessages.erase(m_arrMessages.begin());
}

void CAdultMessages::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_arrMessages.erase(m_arrMessages.begin() + index);
}
