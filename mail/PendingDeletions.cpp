#include "mail/PendingDeletions.h"

#include "mail/ServerText.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <fstream>
#include <optional>

namespace
{

// More than any real list holds (a few hundred bytes a message); a larger
// file is damaged and read only this far.
constexpr std::size_t kLargestFile = 16 * 1024 * 1024;

bool HasSeparator(const std::string& text)
{
    return text.find_first_of("\t\r\n") != std::string::npos;
}

// A unique id is one to seventy printable characters without spaces.
bool IsUniqueId(std::string_view id)
{
    if (id.empty() || id.size() > 70)
        return false;
    for (const char c : id)
    {
        if (c <= ' ' || c >= 127)
            return false;
    }
    return true;
}

std::optional<std::uint32_t> ReadEmailId(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return value;
}

// What follows the account in a row: "id", or "id TAB e-mail id" for a
// message about to be stored.
struct RowIds
{
    std::string_view id;
    std::optional<std::uint32_t> storingAs;
};

std::optional<RowIds> ReadRowIds(std::string_view rest)
{
    const std::size_t tab = rest.find('\t');
    RowIds row{rest.substr(0, tab), std::nullopt};
    if (!IsUniqueId(row.id))
        return std::nullopt;
    if (tab != std::string_view::npos)
    {
        row.storingAs = ReadEmailId(rest.substr(tab + 1));
        if (!row.storingAs)
            return std::nullopt;
    }
    return row;
}

} // namespace

PendingDeletions::PendingDeletions(std::string path, const std::string& server, const std::string& login)
    : m_path(std::move(path)), m_account(AccountHost(server) + '\t' + login + '\t'),
      m_accountByText(server + '\t' + login + '\t'), m_usable(!HasSeparator(server) && !HasSeparator(login))
{
}

bool PendingDeletions::IsOwnRow(std::string_view row) const
{
    return row.compare(0, m_account.size(), m_account) == 0 ||
           row.compare(0, m_accountByText.size(), m_accountByText) == 0;
}

std::string PendingDeletions::ReadAll() const
{
    std::ifstream file(m_path, std::ios::binary | std::ios::ate);
    if (!file)
        return {};
    // Room for what the file holds, not for the largest it may be: this is
    // read at every fetch.
    const std::streamoff size = file.tellg();
    if (size <= 0)
        return {};
    std::string text(std::min<std::size_t>(static_cast<std::size_t>(size), kLargestFile), '\0');
    file.seekg(0);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

std::set<std::string> PendingDeletions::Load(const IsStoredEmail& isStored, bool* storingFound) const
{
    std::set<std::string> ids;
    if (storingFound != nullptr)
        *storingFound = false;
    if (!m_usable)
        return ids;
    const std::string text = ReadAll();
    // Only whole lines count: a line cut short by a damaged file is dropped.
    for (std::size_t line = 0, end; (end = text.find('\n', line)) != std::string::npos; line = end + 1)
    {
        const std::string_view row = std::string_view(text).substr(line, end - line);
        for (const std::string& account : {m_account, m_accountByText})
        {
            if (row.size() <= account.size() || row.compare(0, account.size(), account) != 0)
                continue;
            const std::optional<RowIds> read = ReadRowIds(row.substr(account.size()));
            if (!read)
                continue;
            if (read->storingAs && storingFound != nullptr)
                *storingFound = true;
            // A message about to be stored counts once its e-mail is on disk.
            if (!read->storingAs || (isStored && isStored(*read->storingAs)))
                ids.emplace(read->id);
            break;
        }
    }
    return ids;
}

bool PendingDeletions::Save(const std::set<std::string>& ids,
                            const std::map<std::string, std::uint32_t>& storing) const
{
    if (!m_usable)
        return false;
    std::string out;
    const std::string text = ReadAll();
    for (std::size_t line = 0, end; (end = text.find('\n', line)) != std::string::npos; line = end + 1)
    {
        // Other accounts' lines stay; what is not a line of the file's form
        // (a damaged file) goes.
        const std::string_view row = std::string_view(text).substr(line, end - line);
        const std::size_t loginEnd = row.find('\t', row.find('\t') + 1);
        const bool wellFormed =
            loginEnd != std::string_view::npos && ReadRowIds(row.substr(loginEnd + 1)).has_value();
        if (wellFormed && !IsOwnRow(row))
            out.append(row).append("\n");
    }
    for (const std::string& id : ids)
        out.append(m_account).append(id).append("\n");
    for (const auto& [id, emailId] : storing)
    {
        if (IsUniqueId(id) && ids.count(id) == 0)
            out.append(m_account).append(id).append("\t").append(std::to_string(emailId)).append("\n");
    }
    try
    {
        platform::AtomicFileWriter writer(m_path);
        writer.Write(out.data(), out.size());
        writer.Commit();
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
