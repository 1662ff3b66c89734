#include "platform/settings/PlainMailList.h"

#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/Windows1252.h"
#include "platform/settings/SettingsFile.h"

#include <fstream>

namespace platform
{

namespace
{

constexpr std::size_t kMaxFileSize = 1024 * 1024;

} // namespace

std::string PlainMailListPath()
{
    return SettingsPath("plain-mail.conf");
}

std::set<std::string> LoadPlainMailList(const std::string& path)
{
    std::set<std::string> addresses;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return addresses;
    std::string text(kMaxFileSize + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto size = static_cast<std::size_t>(file.gcount());
    if (size > kMaxFileSize)
        return addresses;
    text.resize(size);
    std::string_view rest(text);
    while (!rest.empty())
    {
        const auto end = rest.find('\n');
        const std::string address(Trim(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!address.empty() && address.front() != '#')
            addresses.insert(ToLowerCp1252(address));
    }
    return addresses;
}

void SavePlainMailList(const std::string& path, const std::set<std::string>& addresses)
{
    std::string text;
    for (const std::string& address : addresses)
        text += ToLowerCp1252(address) + "\n";
    WriteSettingsFile(path, text);
}

bool IsPlainMailRecipient(const std::string& path, const std::string& address)
{
    return LoadPlainMailList(path).count(ToLowerCp1252(std::string(Trim(address)))) != 0;
}

} // namespace platform
