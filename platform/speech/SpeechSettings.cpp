#include "platform/speech/SpeechSettings.h"

#include "platform/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <charconv>
#include <fstream>

namespace platform
{

namespace
{

// A settings file is a few lines; anything much longer is not one.
constexpr std::size_t kMaxFileSize = 4096;

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of one line, or the setting unchanged when the value is not one it takes.
void ApplyLine(std::string_view key, std::string_view value, CSpeechSettings& settings)
{
    if (key == "speech")
    {
        if (value == "on" || value == "off")
            settings.enabled = value == "on";
    }
    else if (key == "rate")
    {
        int rate = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rate);
        if (error == std::errc() && end == value.data() + value.size() && rate >= CSpeechSettings::kMinRate &&
            rate <= CSpeechSettings::kMaxRate)
            settings.rate = rate;
    }
}

} // namespace

std::string SpeechSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QFile::encodeName(folder + QStringLiteral("/vimlo/speech.conf")).toStdString();
}

CSpeechSettings ParseSpeechSettings(const std::string& text)
{
    CSpeechSettings settings;
    std::string_view rest(text);
    while (!rest.empty())
    {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        ApplyLine(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), settings);
    }
    return settings;
}

CSpeechSettings LoadSpeechSettings(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string text(kMaxFileSize + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto size = static_cast<std::size_t>(file.gcount());
    if (size > kMaxFileSize)
        return {};
    text.resize(size);
    return ParseSpeechSettings(text);
}

std::string FormatSpeechSettings(const CSpeechSettings& settings)
{
    return std::string("speech=") + (settings.enabled ? "on" : "off") +
           "\nrate=" + std::to_string(settings.rate) + "\n";
}

void SaveSpeechSettings(const std::string& path, const CSpeechSettings& settings)
{
    const QString folder = QFileInfo(QFile::decodeName(path.c_str())).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileError("Cannot make the folder \"" + PathInMessage(QFile::encodeName(folder).toStdString()) +
                        "\"");
    const std::string text = FormatSpeechSettings(settings);
    AtomicFileWriter writer(path);
    writer.Write(text.data(), text.size());
    writer.Commit();
}

} // namespace platform
