#include "mail/ImapMemory.h"

#include "mail/ServerText.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <fstream>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace
{

// More than any account's lines (a key is at most a few hundred bytes); a
// larger file is damaged and read only this far.
constexpr std::size_t kLargestFile = 32 * 1024 * 1024;
constexpr std::size_t kLongestKey = 250;

bool HasSeparator(const std::string& text)
{
    return text.find_first_of("\t\r\n") != std::string::npos;
}

// Printable ASCII without spaces, as a Message-ID is.
bool IsKey(std::string_view key)
{
    return !key.empty() && key.size() <= kLongestKey &&
           std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 127; });
}

std::optional<std::uint32_t> ReadUid(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The fields of a row, split at tabs.
std::vector<std::string_view> Fields(std::string_view row)
{
    std::vector<std::string_view> fields;
    for (std::size_t pos = 0;;)
    {
        const std::size_t tab = row.find('\t', pos);
        fields.push_back(row.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
        if (tab == std::string_view::npos)
            return fields;
        pos = tab + 1;
    }
}

// "uid,uid,..." (or nothing) into `uids`; false when damaged.
bool ReadUidList(std::string_view text, std::set<std::uint32_t>& uids)
{
    for (std::string_view rest = text; !rest.empty();)
    {
        const std::size_t comma = rest.find(',');
        const auto uid = ReadUid(rest.substr(0, comma));
        if (!uid)
            return false;
        uids.insert(*uid);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return true;
}

void AppendUidList(std::string& out, const std::set<std::uint32_t>& uids, std::uint32_t above)
{
    bool first = true;
    for (const std::uint32_t uid : uids)
    {
        if (uid <= above)
            continue;
        if (!first)
            out += ',';
        out += std::to_string(uid);
        first = false;
    }
}

// "uids TAB validity TAB last TAB done,done" into `seen`; false when damaged.
bool ReadState(const std::vector<std::string_view>& fields, ImapSeen& seen)
{
    if (fields.size() != 6)
        return false;
    const auto validity = ReadUid(fields[3]);
    const auto last = ReadUid(fields[4]);
    if (!validity || *validity == 0 || !last)
        return false;
    std::set<std::uint32_t> done;
    if (!ReadUidList(fields[5], done) || (!done.empty() && *done.begin() <= *last))
        return false;
    seen.uidValidity = *validity;
    seen.lastUid = *last;
    seen.doneUids = std::move(done);
    return true;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return {};
    const std::streamoff size = file.tellg();
    if (size <= 0)
        return {};
    std::string text(std::min<std::size_t>(static_cast<std::size_t>(size), kLargestFile), '\0');
    file.seekg(0);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

// Calls `row` with every whole line of `text`.
template <typename Row> void ForLines(const std::string& text, Row row)
{
    for (std::size_t line = 0, end; (end = text.find('\n', line)) != std::string::npos; line = end + 1)
        row(std::string_view(text).substr(line, end - line));
}

// "storing TAB validity TAB uid TAB e-mail id TAB key" into `storing`; false when damaged.
bool ReadStoring(const std::vector<std::string_view>& fields, ImapStoring& storing)
{
    if (fields.size() != 7 || fields[2] != "storing")
        return false;
    const auto validity = ReadUid(fields[3]);
    const auto uid = ReadUid(fields[4]);
    const auto emailId = ReadUid(fields[5]);
    if (!validity || *validity == 0 || !uid || !emailId || *emailId == 0 || !IsKey(fields[6]))
        return false;
    storing = ImapStoring{*validity, *uid, *emailId, std::string(fields[6])};
    return true;
}

// Folds the messages about to be stored whose e-mail is on disk into `seen`:
// stored, and not yet told to the server.
void AddStored(ImapSeen& seen, const std::vector<ImapStoring>& storing, const IsStoredEmail& isStored)
{
    std::unordered_set<std::string> known(seen.keys.begin(), seen.keys.end());
    for (const ImapStoring& message : storing)
    {
        if (!isStored || !isStored(message.emailId))
            continue;
        if (known.insert(message.key).second)
            seen.keys.push_back(message.key);
        if (message.uidValidity != seen.uidValidity)
        {
            // The server had given its mailbox a new UIDVALIDITY: what was
            // known by the old one means nothing there.
            seen.uidValidity = message.uidValidity;
            seen.lastUid = 0;
            seen.doneUids.clear();
            seen.unmarked.clear();
        }
        if (!seen.IsDone(message.uid))
            seen.doneUids.insert(message.uid);
        seen.unmarked.insert(message.uid);
    }
}

bool IsWellFormed(std::string_view row)
{
    const std::vector<std::string_view> fields = Fields(row);
    ImapStoring storing;
    if (fields.size() == 7)
        return ReadStoring(fields, storing);
    if (fields.size() == 4 && fields[2] == "key")
        return IsKey(fields[3]);
    if (fields.size() == 4 && fields[2] == "move")
        return fields[3] == "told";
    std::set<std::uint32_t> uids;
    if (fields.size() == 4 && fields[2] == "unmarked")
        return ReadUidList(fields[3], uids);
    ImapSeen seen;
    return fields.size() == 6 && fields[2] == "uids" && ReadState(fields, seen);
}

} // namespace

ImapMemory::ImapMemory(std::string path, const std::string& server, const std::string& login)
    : m_path(std::move(path)), m_account(AccountHost(server) + '\t' + login + '\t'),
      m_accountByText(server + '\t' + login + '\t'), m_usable(!HasSeparator(server) && !HasSeparator(login))
{
}

ImapSeen ImapMemory::Load(const IsStoredEmail& isStored, bool* storingFound) const
{
    if (storingFound != nullptr)
        *storingFound = false;
    if (!m_usable)
        return {};
    std::vector<ImapStoring> storing;
    // The account's rows by its host, and those an earlier version wrote
    // under the whole server text: the state by the host wins, the keys of both count.
    ImapSeen seen;
    ImapSeen byText;
    std::unordered_set<std::string_view> known;
    const std::string text = ReadAll(m_path);
    ForLines(text,
             [&](std::string_view row)
             {
                 const bool byHost = row.compare(0, m_account.size(), m_account) == 0;
                 if (!byHost && row.compare(0, m_accountByText.size(), m_accountByText) != 0)
                     return;
                 ImapSeen& state = byHost ? seen : byText;
                 const std::vector<std::string_view> fields = Fields(row);
                 if (fields.size() == 4 && fields[2] == "key" && IsKey(fields[3]) &&
                     known.insert(fields[3]).second)
                     seen.keys.emplace_back(fields[3]);
                 else if (fields.size() == 4 && fields[2] == "unmarked")
                 {
                     std::set<std::uint32_t> uids;
                     if (ReadUidList(fields[3], uids))
                         state.unmarked = std::move(uids);
                 }
                 else if (fields.size() == 6 && fields[2] == "uids")
                     ReadState(fields, state);
                 else if (fields.size() == 4 && fields[2] == "move" && fields[3] == "told")
                     seen.moveFailureTold = true;
                 else if (ImapStoring message; ReadStoring(fields, message))
                     storing.push_back(std::move(message));
             });
    if (seen.uidValidity == 0 && byText.uidValidity != 0)
    {
        seen.uidValidity = byText.uidValidity;
        seen.lastUid = byText.lastUid;
        seen.doneUids = std::move(byText.doneUids);
        seen.unmarked = std::move(byText.unmarked);
    }
    // UIDs mean nothing without their mailbox's UIDVALIDITY.
    if (seen.uidValidity == 0)
        seen.unmarked.clear();
    if (storingFound != nullptr)
        *storingFound = !storing.empty();
    AddStored(seen, storing, isStored);
    return seen;
}

bool ImapMemory::Save(const ImapSeen& seen, const std::vector<ImapStoring>& storing) const
{
    if (!m_usable)
        return false;
    std::string out;
    const std::string text = ReadAll(m_path);
    // Other accounts' lines stay; what is not a line of the file's form goes.
    ForLines(text,
             [&](std::string_view row)
             {
                 const bool own = row.compare(0, m_account.size(), m_account) == 0 ||
                                  row.compare(0, m_accountByText.size(), m_accountByText) == 0;
                 if (!own && IsWellFormed(row))
                     out.append(row).append("\n");
             });
    if (seen.uidValidity != 0)
    {
        out.append(m_account).append("uids\t").append(std::to_string(seen.uidValidity));
        out.append("\t").append(std::to_string(seen.lastUid)).append("\t");
        AppendUidList(out, seen.doneUids, seen.lastUid);
        out += '\n';
        if (!seen.unmarked.empty())
        {
            out.append(m_account).append("unmarked\t");
            AppendUidList(out, seen.unmarked, 0);
            out += '\n';
        }
    }
    if (seen.moveFailureTold)
        out.append(m_account).append("move\ttold\n");
    const std::size_t skip = seen.keys.size() > kMaxKeys ? seen.keys.size() - kMaxKeys : 0;
    for (std::size_t i = skip; i < seen.keys.size(); ++i)
    {
        if (IsKey(seen.keys[i]))
            out.append(m_account).append("key\t").append(seen.keys[i]).append("\n");
    }
    for (const ImapStoring& message : storing)
    {
        if (message.uidValidity == 0 || message.emailId == 0 || !IsKey(message.key))
            continue;
        out.append(m_account).append("storing\t").append(std::to_string(message.uidValidity)).append("\t");
        out.append(std::to_string(message.uid)).append("\t").append(std::to_string(message.emailId));
        out.append("\t").append(message.key).append("\n");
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

std::string ImapMessageKey(std::string_view block)
{
    while (!block.empty() && (block.back() == '\r' || block.back() == '\n'))
        block.remove_suffix(1);
    // The Message-ID line, unfolded, wherever it stands.
    for (std::size_t line = 0; line < block.size();)
    {
        std::size_t end = block.find("\r\n", line);
        if (end == std::string_view::npos)
            end = block.size();
        constexpr std::string_view kName = "message-id:";
        const std::string_view row = block.substr(line, end - line);
        const bool match =
            row.size() >= kName.size() &&
            std::equal(kName.begin(), kName.end(), row.begin(),
                       [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b + 32 : b); });
        if (match)
        {
            std::string value(row.substr(kName.size()));
            // Folded onto the lines that follow, which begin with a space or tab.
            while (end + 2 < block.size() && (block[end + 2] == ' ' || block[end + 2] == '\t'))
            {
                const std::size_t next = std::min(block.find("\r\n", end + 2), block.size());
                value.append(block.substr(end + 2, next - end - 2));
                end = next;
            }
            value.erase(
                std::remove_if(value.begin(), value.end(), [](char c) { return c == ' ' || c == '\t'; }),
                value.end());
            if (IsKey(value) && value[0] != '#')
                return value;
            break;
        }
        line = end + 2;
    }
    // FNV-1a over the header block.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : block)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string key = "#";
    for (int shift = 60; shift >= 0; shift -= 4)
        key += kHex[(hash >> shift) & 15];
    return key;
}
