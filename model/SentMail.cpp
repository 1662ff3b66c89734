#include "model/SentMail.h"

#include "model/EmailRecords.h"
#include "model/Mailbox.h"
#include "platform/FileIo.h"

#include <algorithm>

void CSentMail::Load(OnDamage onDamage)
{
    LoadRecordsFile(GetFileName(), m_arrLetters, onDamage);
}

void CSentMail::Save() const
{
    WriteStoreFile(GetFileName(), [this](CArchive& ar) { WriteRecords(ar, m_arrLetters); });
}

std::string CSentMail::GetFileName() const
{
    return m_strFileName.empty() ? m_mailbox.GetFileName() + kSentMailSuffix : m_strFileName;
}

CEmail* CSentMail::Add(const std::string& from, const std::string& to, const std::string& line,
                       std::uint32_t time, const std::string& uniqueText)
{
    if (CEmail* kept = FindByUniqueText(uniqueText))
        return kept;
    CEmail* letter = AppendLetter(m_arrLetters, from, to, line, time, uniqueText);
    letter->SetRead(true);
    return letter;
}

CEmail* CSentMail::FindByUniqueText(const std::string& uniqueText) const
{
    if (uniqueText.empty())
        return nullptr;
    const auto found = std::find_if(m_arrLetters.begin(), m_arrLetters.end(),
                                    [&uniqueText](const std::unique_ptr<CEmail>& letter)
                                    { return letter->GetPath() == uniqueText; });
    return found == m_arrLetters.end() ? nullptr : found->get();
}

std::unique_ptr<CEmail> CSentMail::Take(std::uint32_t id)
{
    return TakeId(m_arrLetters, id);
}

CEmail* CSentMail::FindById(std::uint32_t id) const
{
    return FindId(m_arrLetters, id);
}
