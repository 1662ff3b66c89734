#include "platform/settings/OAuthTokenStore.h"

#include "platform/FileIo.h"
#include "platform/Secrets.h"
#include "platform/settings/MailAccountSettings.h"
#include "platform/settings/SettingsFile.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace platform
{
namespace
{

// Room for many accounts: each line is a few hundred bytes once sealed.
constexpr std::size_t kLargestFile = 1024 * 1024;

std::map<std::string, std::string> ReadLines(const std::string& path)
{
    std::map<std::string, std::string> lines;
    const std::optional<std::string> text = ReadSettingsFile(path, kLargestFile);
    if (!text)
    {
        // A file that is there but cannot be read would lose the others' sign-ins.
        if (IsPlainFile(path))
            throw FileError("The sign-ins could not be read: " + path);
        return lines;
    }
    ForEachSetting(*text, [&](std::string_view key, std::string_view value)
                   { lines[std::string(key)] = std::string(value); });
    return lines;
}

void WriteLines(const std::string& path, const std::map<std::string, std::string>& lines)
{
    std::string text;
    for (const auto& [key, value] : lines)
        text += key + "=" + value + "\n";
    WriteSettingsFile(path, text);
}

} // namespace

std::string OAuthTokenStorePath()
{
    return SettingsPath("oauth-tokens.conf");
}

namespace
{

// The five words of a line's value, or nothing.
std::optional<StoredOAuthTokens> ReadTokens(std::string_view value)
{
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start <= value.size();)
    {
        const std::size_t end = std::min(value.find(' ', start), value.size());
        words.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    if (words.size() != 5 || words[3].empty() || words[4].empty())
        return std::nullopt;
    const auto refresh = OpenSealedSecret(words[0]);
    const auto access = OpenSealedSecret(words[1]);
    const std::string expiry(words[2]);
    if (!refresh || !access || expiry.empty() ||
        expiry.find_first_not_of("0123456789") != std::string::npos || expiry.size() > 18)
        return std::nullopt;
    return StoredOAuthTokens{*refresh, *access, static_cast<std::time_t>(std::stoll(expiry)),
                             std::string(words[3]), std::string(words[4])};
}

} // namespace

std::optional<StoredOAuthTokens> LoadOAuthTokens(const std::string& path, const std::string& key)
{
    const std::optional<std::string> text = ReadSettingsFile(path, kLargestFile);
    if (!text)
        return std::nullopt;
    std::optional<StoredOAuthTokens> found;
    ForEachSetting(*text,
                   [&](std::string_view lineKey, std::string_view value)
                   {
                       if (lineKey == key)
                           found = ReadTokens(value);
                   });
    return found;
}

void SaveOAuthTokens(const std::string& path, const std::string& key, const StoredOAuthTokens& tokens)
{
    const auto unfit = [](const std::string& text)
    { return text.empty() || text.find_first_of(" \t\r\n") != std::string::npos; };
    if (!IsMailAccountKey(key) || unfit(tokens.clientId) || unfit(tokens.tokenUrl))
        throw std::invalid_argument("Not a sign-in the file can hold: " + key);
    std::map<std::string, std::string> lines = ReadLines(path);
    lines[key] = SealSecret(tokens.refreshToken) + " " + SealSecret(tokens.accessToken) + " " +
                 std::to_string(static_cast<long long>(tokens.expiresAt)) + " " + tokens.clientId + " " +
                 tokens.tokenUrl;
    WriteLines(path, lines);
}

void ForgetOAuthTokens(const std::string& path, const std::string& key)
{
    std::map<std::string, std::string> lines = ReadLines(path);
    if (lines.erase(key) != 0)
        WriteLines(path, lines);
}

} // namespace platform
