#include "model/BlockedSenders.h"

#include "model/MailAddress.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <charconv>
#include <string_view>

void CBlockedSenders::Load(const std::string& path)
{
    m_arrBlocked.clear();
    if (!platform::IsPlainFile(path))
        return;
    std::string text;
    try
    {
        platform::FileReader reader(path, platform::FileReader::Missing::Fail);
        char buffer[4096];
        while (const std::size_t got = reader.ReadSome(buffer, sizeof buffer))
            text.append(buffer, got);
    }
    catch (const platform::FileError&)
    {
        return;
    }
    std::size_t pos = 0;
    while (pos < text.size())
    {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0)
            continue;
        const std::string reader(line.substr(0, tab));
        std::string_view rest = line.substr(tab + 1);
        const std::size_t countTab = rest.find('\t');
        const std::string sender(rest.substr(0, countTab));
        if (sender.empty() || IsBlocked(reader, sender))
            continue;
        BlockedSender blocked{reader, sender, 0};
        if (countTab != std::string_view::npos)
        {
            const std::string_view count = rest.substr(countTab + 1);
            std::uint32_t value = 0;
            const auto [countEnd, error] = std::from_chars(count.data(), count.data() + count.size(), value);
            if (error == std::errc() && countEnd == count.data() + count.size())
                blocked.dropped = value;
        }
        m_arrBlocked.push_back(std::move(blocked));
    }
}

void CBlockedSenders::Save(const std::string& path) const
{
    std::string text;
    for (const BlockedSender& blocked : m_arrBlocked)
        text += blocked.reader + '\t' + blocked.sender + '\t' + std::to_string(blocked.dropped) + '\n';
    if (text.empty() && !platform::IsPlainFile(path))
        return;
    platform::AtomicFileWriter writer(path);
    writer.Write(text.data(), text.size());
    writer.Commit();
}

std::ptrdiff_t CBlockedSenders::IndexOf(const std::string& reader, const std::string& sender) const
{
    const auto found =
        std::find_if(m_arrBlocked.begin(), m_arrBlocked.end(),
                     [&](const BlockedSender& blocked)
                     { return SameAddress(blocked.reader, reader) && SameAddress(blocked.sender, sender); });
    return found == m_arrBlocked.end() ? -1 : found - m_arrBlocked.begin();
}

BlockedSender* CBlockedSenders::Find(const std::string& reader, const std::string& sender)
{
    const std::ptrdiff_t index = IndexOf(reader, sender);
    return index < 0 ? nullptr : &m_arrBlocked[static_cast<std::size_t>(index)];
}

bool CBlockedSenders::IsBlocked(const std::string& reader, const std::string& sender) const
{
    return IndexOf(reader, sender) >= 0;
}

bool CBlockedSenders::Block(const std::string& reader, const std::string& sender)
{
    if (Find(reader, sender) != nullptr)
        return false;
    m_arrBlocked.push_back({reader, sender, 0});
    return true;
}

bool CBlockedSenders::Unblock(const std::string& reader, const std::string& sender)
{
    const std::ptrdiff_t index = IndexOf(reader, sender);
    if (index < 0)
        return false;
    m_arrBlocked.erase(m_arrBlocked.begin() + index);
    return true;
}

bool CBlockedSenders::CountDropped(const std::string& reader, const std::string& sender)
{
    BlockedSender* blocked = Find(reader, sender);
    if (blocked == nullptr)
        return false;
    ++blocked->dropped;
    return true;
}
