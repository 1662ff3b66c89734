#include "platform/HeldMailSetting.h"

#include "platform/FileIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// A settings file is a line or two; anything much longer is not one.
constexpr std::size_t kMaxFileSize = 4096;

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string ConfigFolder()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
    {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    return std::string(home != nullptr ? home : "") + "/.config";
}

// Makes `folder` and the folders above it that are missing.
void MakeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw FileError("Cannot make the folder \"" + PathInMessage(part) +
                            "\": " + std::strerror(errno));
        if (slash == std::string::npos)
            return;
    }
}

} // namespace

std::string HeldMailSettingPath()
{
    return ConfigFolder() + "/vimlo/held-mail.conf";
}

bool ParseHoldStrangers(const std::string& text)
{
    bool hold = true;
    std::string_view rest(text);
    while (!rest.empty())
    {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != "hold")
            continue;
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (value == "on" || value == "off")
            hold = value == "on";
    }
    return hold;
}

bool LoadHoldStrangers(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return true;
    std::string text(kMaxFileSize + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto size = static_cast<std::size_t>(file.gcount());
    if (size > kMaxFileSize)
        return true;
    text.resize(size);
    return ParseHoldStrangers(text);
}

void SaveHoldStrangers(const std::string& path, bool hold)
{
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        MakeFolders(path.substr(0, slash));
    const std::string text = std::string("hold=") + (hold ? "on" : "off") + "\n";
    AtomicFileWriter writer(path);
    writer.Write(text.data(), text.size());
    writer.Commit();
}

} // namespace platform
