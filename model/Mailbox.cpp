#include "model/Mailbox.h"

#include "model/EmailRecords.h"
#include "model/Session.h"
#include "model/StoreFile.h"

#include "platform/FileIo.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

void CMailbox::FinishPendingLoad() const
{
    if (!m_pendingLoad)
        return;
    // Taken out first: the load itself uses the mailbox.
    const std::function<void()> finish = std::move(m_pendingLoad);
    m_pendingLoad = nullptr;
    finish();
}

void CMailbox::Load(OnDamage onDamage)
{
    LoadStoreFile(
        m_strFileName, [this](CArchive& ar) { ReadRecords<CEmail>(ar, m_arrEmails); }, onDamage);
    LoadMimeHeaderFile(m_strFileName + kMimeSuffix, m_arrEmails);
}

void CMailbox::Save() const
{
    FinishPendingLoad();
    WriteStoreFile(m_strFileName, [this](CArchive& ar) { WriteRecords(ar, m_arrEmails); });
    SaveMimeHeaderFile(m_strFileName + kMimeSuffix, m_arrEmails);
}

void LoadMimeHeaderFile(const std::string& path, const std::vector<std::unique_ptr<CEmail>>& emails)
{
    if (!platform::IsPlainFile(path))
        return;
    std::string text;
    try
    {
        platform::FileReader reader(path, platform::FileReader::Missing::Fail);
        char buffer[16384];
        while (const std::size_t got = reader.ReadSome(buffer, sizeof buffer))
            text.append(buffer, got);
    }
    catch (const platform::FileError&)
    {
        return; // the mail is then read as mail without MIME
    }
    std::unordered_map<std::uint32_t, std::string> headersOfId;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        std::uint32_t id = 0;
        const auto [idEnd, error] = std::from_chars(line.data(), line.data() + line.size(), id);
        if (error != std::errc() || idEnd == line.data() + line.size() || *idEnd != '\t')
            continue;
        std::string headers;
        std::string_view fields(idEnd + 1, static_cast<std::size_t>(line.data() + line.size() - idEnd - 1));
        while (!fields.empty())
        {
            const std::size_t tab = fields.find('\t');
            headers += fields.substr(0, tab);
            headers += "\r\n";
            fields = tab == std::string_view::npos ? std::string_view() : fields.substr(tab + 1);
        }
        headersOfId[id] = std::move(headers);
    }
    for (const auto& email : emails)
        if (const auto found = headersOfId.find(email->GetId()); found != headersOfId.end())
            email->SetMimeHeaders(found->second);
}

void SaveMimeHeaderFile(const std::string& path, const std::vector<std::unique_ptr<CEmail>>& emails)
{
    std::string text;
    for (const auto& email : emails)
    {
        const std::string headers = email->GetMimeHeaders();
        if (headers.empty())
            continue;
        text += std::to_string(email->GetId());
        std::size_t pos = 0;
        while (pos < headers.size())
        {
            std::size_t end = headers.find("\r\n", pos);
            if (end == std::string::npos)
                end = headers.size();
            text += '\t';
            for (const char c : std::string_view(headers).substr(pos, end - pos))
                text += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
            pos = end + 2;
        }
        text += '\n';
    }
    if (text.empty() && !platform::IsPlainFile(path))
        return;
    platform::AtomicFileWriter writer(path);
    writer.Write(text.data(), text.size());
    writer.Commit();
}

CEmail* CMailbox::Add(std::unique_ptr<CEmail> email)
{
    return AddWithReservedId(std::move(email), m_session.NewId());
}

CEmail* CMailbox::AddWithReservedId(std::unique_ptr<CEmail> email, std::uint32_t id)
{
    FinishPendingLoad();
    email->SetId(id);
    m_arrEmails.push_back(std::move(email));
    return m_arrEmails.back().get();
}

int CMailbox::IndexOf(std::uint32_t id) const
{
    FinishPendingLoad();
    return IndexOfId(m_arrEmails, id);
}

std::unique_ptr<CEmail> CMailbox::Take(std::uint32_t id)
{
    FinishPendingLoad();
    return TakeId(m_arrEmails, id);
}

CEmail* CMailbox::PutBack(std::unique_ptr<CEmail> email)
{
    const std::uint32_t id = email->GetId();
    const auto at = std::find_if(m_arrEmails.begin(), m_arrEmails.end(),
                                 [id](const std::unique_ptr<CEmail>& other) { return other->GetId() > id; });
    return m_arrEmails.insert(at, std::move(email))->get();
}

void CMailbox::Truncate(int count)
{
    FinishPendingLoad();
    if (count >= 0 && static_cast<std::size_t>(count) < m_arrEmails.size())
        m_arrEmails.resize(static_cast<std::size_t>(count));
}

CEmail* CMailbox::FindById(std::uint32_t id) const
{
    FinishPendingLoad();
    return FindId(m_arrEmails, id);
}

std::uint32_t CMailbox::GetLargestId() const
{
    FinishPendingLoad();
    return LargestId(m_arrEmails);
}
