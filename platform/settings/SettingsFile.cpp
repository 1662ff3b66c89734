#include "platform/settings/SettingsFile.h"

#include "platform/AsciiText.h"
#include "platform/ConfigFolder.h"

#include "platform/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace platform
{

std::string SettingsPath(std::string_view fileName)
{
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + "/" + std::string(fileName);
}

namespace
{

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

void ForEachSetting(std::string_view text,
                    const std::function<void(std::string_view key, std::string_view value)>& apply)
{
    while (!text.empty())
    {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto equals = line.find('=');
        // "#" begins a comment, as in the examples shipped for schools.
        if (equals != std::string_view::npos && !Trim(line).starts_with('#'))
            apply(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
}

std::optional<std::string> ReadSettingsFile(const std::string& path, std::size_t largest)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text(largest + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto size = static_cast<std::size_t>(file.gcount());
    if (size > largest)
        return std::nullopt;
    text.resize(size);
    return text;
}

void WriteSettingsFile(const std::string& path, const std::string& text)
{
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        MakeFolders(path.substr(0, slash));
    AtomicFileWriter writer(path);
    writer.Write(text.data(), text.size());
    writer.Commit();
}

} // namespace platform
