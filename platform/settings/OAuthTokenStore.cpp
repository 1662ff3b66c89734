#include "platform/settings/OAuthTokenStore.h"

#include "platform/FileIo.h"
#include "platform/Secrets.h"
#include "platform/settings/MailAccountSettings.h"
#include "platform/settings/SettingsFile.h"

#include <map>
#include <stdexcept>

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

std::optional<StoredOAuthTokens> LoadOAuthTokens(const std::string& path, const std::string& key)
{
    const std::optional<std::string> text = ReadSettingsFile(path, kLargestFile);
    if (!text)
        return std::nullopt;
    std::optional<StoredOAuthTokens> found;
    ForEachSetting(
        *text,
        [&](std::string_view lineKey, std::string_view value)
        {
            if (lineKey != key)
                return;
            const std::size_t first = value.find(' ');
            const std::size_t second = first == std::string_view::npos ? first : value.find(' ', first + 1);
            if (second == std::string_view::npos)
                return;
            const auto refresh = OpenSealedSecret(value.substr(0, first));
            const auto access = OpenSealedSecret(value.substr(first + 1, second - first - 1));
            const std::string expiry(value.substr(second + 1));
            if (!refresh || !access || expiry.empty() ||
                expiry.find_first_not_of("0123456789") != std::string::npos || expiry.size() > 18)
                return;
            found = StoredOAuthTokens{*refresh, *access, static_cast<std::time_t>(std::stoll(expiry))};
        });
    return found;
}

void SaveOAuthTokens(const std::string& path, const std::string& key, const StoredOAuthTokens& tokens)
{
    if (!IsMailAccountKey(key))
        throw std::invalid_argument("Not an account key: " + key);
    std::map<std::string, std::string> lines = ReadLines(path);
    lines[key] = SealSecret(tokens.refreshToken) + " " + SealSecret(tokens.accessToken) + " " +
                 std::to_string(static_cast<long long>(tokens.expiresAt));
    WriteLines(path, lines);
}

void ForgetOAuthTokens(const std::string& path, const std::string& key)
{
    std::map<std::string, std::string> lines = ReadLines(path);
    if (lines.erase(key) != 0)
        WriteLines(path, lines);
}

} // namespace platform
