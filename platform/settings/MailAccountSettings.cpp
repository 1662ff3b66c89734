#include "platform/settings/MailAccountSettings.h"

#include "platform/FileIo.h"
#include "platform/settings/SettingsFile.h"

#include <exception>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace platform
{

namespace
{

// Room for a school's accounts: some fifty bytes a line.
constexpr std::size_t kLargestFile = 256 * 1024;

constexpr std::string_view kKeep = "keep-on-server";
constexpr std::string_view kMove = "move-to-vimlo";

} // namespace

std::string MailAccountSettingsPath()
{
    return SettingsPath("mail-accounts.conf");
}

bool IsMailAccountKey(const std::string& key)
{
    if (key.empty() || key.size() > 600)
        return false;
    for (const char c : key)
    {
        if (static_cast<unsigned char>(c) <= ' ' || c == '=' || c == 127 || c == '#')
            return false;
    }
    return true;
}

std::map<std::string, MailAccountChoice> ParseMailAccountChoices(const std::string& text)
{
    std::map<std::string, MailAccountChoice> choices;
    ForEachSetting(text,
                   [&](std::string_view key, std::string_view value)
                   {
                       if (!IsMailAccountKey(std::string(key)))
                           return;
                       MailAccountChoice choice;
                       // Words separated by commas; the last line of an account counts.
                       while (!value.empty())
                       {
                           const auto comma = value.find(',');
                           std::string_view word = value.substr(0, comma);
                           value =
                               comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
                           while (!word.empty() && word.front() == ' ')
                               word.remove_prefix(1);
                           while (!word.empty() && word.back() == ' ')
                               word.remove_suffix(1);
                           choice.keepOnServer |= word == kKeep;
                           choice.moveToVimloFolder |= word == kMove;
                       }
                       choices[std::string(key)] = choice;
                   });
    return choices;
}

MailAccountChoice LoadMailAccountChoice(const std::string& path, const std::string& key)
{
    const std::optional<std::string> text = ReadSettingsFile(path, kLargestFile);
    if (!text)
        return {};
    const auto choices = ParseMailAccountChoices(*text);
    const auto found = choices.find(key);
    return found != choices.end() ? found->second : MailAccountChoice();
}

void SaveMailAccountChoice(const std::string& path, const std::string& key, const MailAccountChoice& choice)
{
    if (!IsMailAccountKey(key))
        throw FileError("The mail account \"" + key + "\" cannot be kept in \"" + PathInMessage(path) + "\"");
    std::optional<std::string> text = ReadSettingsFile(path, kLargestFile);
    struct stat info
    {
    };
    if (!text && ::stat(path.c_str(), &info) == 0)
        throw FileError("Cannot read \"" + PathInMessage(path) + "\"");
    auto choices = ParseMailAccountChoices(text.value_or(std::string()));
    choices[key] = choice;
    std::string out = "# Vimlo: the adult's choices per mail account (login@receiving server)\n";
    for (const auto& [account, kept] : choices)
    {
        if (kept == MailAccountChoice())
            continue;
        std::string words;
        if (kept.keepOnServer)
            words.append(kKeep);
        if (kept.moveToVimloFolder)
            words.append(words.empty() ? "" : ",").append(kMove);
        out += account + "=" + words + "\n";
    }
    WriteSettingsFile(path, out);
}

} // namespace platform
