#include "platform/gui/AccessSettings.h"

#include "platform/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <charconv>
#include <fstream>
#include <optional>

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

std::optional<int> NumberIn(std::string_view value, int least, int most)
{
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || number < least || number > most)
        return std::nullopt;
    return number;
}

void SetFlag(std::string_view value, bool& flag)
{
    if (value == "on" || value == "off")
        flag = value == "on";
}

// The value of one line, or the setting unchanged when the value is not one it takes.
void ApplyLine(std::string_view key, std::string_view value, CAccessSettings& settings)
{
    if (key == "tap")
        SetFlag(value, settings.tapToPlace);
    else if (key == "scanning")
        SetFlag(value, settings.scanning);
    else if (key == "tremor")
        settings.tremorMs = NumberIn(value, CAccessSettings::kMinTremor, CAccessSettings::kMaxTremor)
                                .value_or(settings.tremorMs);
    else if (key == "pace")
        settings.paceMs =
            NumberIn(value, CAccessSettings::kMinPace, CAccessSettings::kMaxPace).value_or(settings.paceMs);
    else if (key == "switches")
        settings.switches = NumberIn(value, 1, 2).value_or(settings.switches);
    else if (key == "pick")
    {
        if (value == "space")
            settings.pick = ScanSwitch::Space;
        else if (value == "enter")
            settings.pick = ScanSwitch::Enter;
        else if (value == "mouse")
            settings.pick = ScanSwitch::Mouse;
    }
}

const char* SwitchName(ScanSwitch pick)
{
    switch (pick)
    {
    case ScanSwitch::Enter:
        return "enter";
    case ScanSwitch::Mouse:
        return "mouse";
    case ScanSwitch::Space:
        break;
    }
    return "space";
}

std::optional<CAccessSettings>& Current()
{
    static std::optional<CAccessSettings> settings;
    return settings;
}

} // namespace

std::string AccessSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QFile::encodeName(folder + QStringLiteral("/vimlo/access.conf")).toStdString();
}

CAccessSettings ParseAccessSettings(const std::string& text)
{
    CAccessSettings settings;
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

CAccessSettings LoadAccessSettings(const std::string& path)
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
    return ParseAccessSettings(text);
}

std::string FormatAccessSettings(const CAccessSettings& settings)
{
    return std::string("tap=") + (settings.tapToPlace ? "on" : "off") +
           "\ntremor=" + std::to_string(settings.tremorMs) +
           "\nscanning=" + (settings.scanning ? "on" : "off") + "\npace=" + std::to_string(settings.paceMs) +
           "\nswitches=" + std::to_string(settings.switches) + "\npick=" + SwitchName(settings.pick) + "\n";
}

void SaveAccessSettings(const std::string& path, const CAccessSettings& settings)
{
    const QString folder = QFileInfo(QFile::decodeName(path.c_str())).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileError("Cannot make the folder \"" + PathInMessage(QFile::encodeName(folder).toStdString()) +
                        "\"");
    const std::string text = FormatAccessSettings(settings);
    AtomicFileWriter writer(path);
    writer.Write(text.data(), text.size());
    writer.Commit();
}

const CAccessSettings& GetAccessSettings()
{
    if (!Current())
        Current() = LoadAccessSettings(AccessSettingsPath());
    return *Current();
}

void SetAccessSettings(const CAccessSettings& settings)
{
    Current() = settings;
}

} // namespace platform
