#pragma once
// What the mail benchmarks share: the test servers' settings as
// tests/mailserver/mailserver.sh prints them, and the 520 messages they fetch
// (500 of about 2 KB and 20 of about 1 MB, bodies of symbol lines with some
// lines that begin with a dot), put straight into a Maildir.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bench
{

constexpr int kSmallMessages = 500;
constexpr int kLargeMessages = 20;
constexpr int kAllMessages = kSmallMessages + kLargeMessages;

// Runs a shell command; its standard output. Throws when it fails.
inline std::string Run(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    if (pclose(pipe) != 0)
        throw std::runtime_error(command + " failed");
    return output;
}

struct MailServerSettings
{
    unsigned smtpPort = 0;
    unsigned pop3Port = 0;
    unsigned submissionPort = 0;
    unsigned pop3sPort = 0;
    unsigned imapsPort = 0;
    std::string caFile;
    std::string domain;
    std::string maildirBase;
    std::map<std::string, std::string> passwords; // by mailbox
};

inline MailServerSettings ReadMailServerSettings()
{
    MailServerSettings settings;
    const std::string info = Run(std::string(VIMLO_MAILSERVER_SCRIPT) + " info");
    std::size_t start = 0;
    while (start < info.size())
    {
        std::size_t end = info.find('\n', start);
        if (end == std::string::npos)
            end = info.size();
        const std::string line = info.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "SMTP_PORT")
            settings.smtpPort = static_cast<unsigned>(std::stoul(value));
        else if (key == "POP3_PORT")
            settings.pop3Port = static_cast<unsigned>(std::stoul(value));
        else if (key == "SUBMISSION_PORT")
            settings.submissionPort = static_cast<unsigned>(std::stoul(value));
        else if (key == "POP3S_PORT")
            settings.pop3sPort = static_cast<unsigned>(std::stoul(value));
        else if (key == "IMAPS_PORT")
            settings.imapsPort = static_cast<unsigned>(std::stoul(value));
        else if (key == "CA_FILE")
            settings.caFile = value;
        else if (key == "DOMAIN")
            settings.domain = value;
        else if (key == "MAILDIR_BASE")
            settings.maildirBase = value;
        else if (key == "USER")
            settings.passwords[value.substr(0, value.find(':'))] = value.substr(value.find(':') + 1);
    }
    if (settings.pop3Port == 0 || settings.domain.empty() || settings.maildirBase.empty())
        throw std::runtime_error("mailserver.sh info gave no POP3 port, domain or Maildir folder");
    return settings;
}

// Empties every test mailbox.
inline void ResetMailboxes()
{
    Run(std::string(VIMLO_MAILSERVER_SCRIPT) + " reset");
}

// A message from anna to bjorn as Postfix would store it (LF line ends), of
// about `size` bytes.
inline std::string MakeMessage(const std::string& domain, int number, std::size_t size)
{
    std::string text = "Return-Path: <anna@" + domain + ">\nFrom: anna@" + domain + "\nTo: <bjorn@" + domain +
                       ">\nDate: Mon, 01 Jan 24 10:00:00 UTC\nSubject: message " + std::to_string(number) +
                       "\n\n";
    int line = 0;
    while (text.size() < size)
    {
        if (line % 17 == 5)
            text += ".a line that begins with a dot\n";
        else
            text += "VIMLO: sol hus bil \xe6\xf8\xe5 tre ball katt hund fisk blomst stol bord seng lampe " +
                    std::to_string(line) + "\n";
        ++line;
    }
    return text;
}

// Writes the 520 messages into `folder` as Maildir files, the large ones
// spread among the small.
inline void WriteMessages(const std::filesystem::path& folder, const std::string& domain)
{
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kAllMessages; ++i)
    {
        const std::size_t size = i % 26 == 25 ? 1024 * 1024 : 2048;
        char name[64];
        std::snprintf(name, sizeof name, "1700000000.M%06dP1.bench", i);
        std::ofstream(folder / name, std::ios::binary) << MakeMessage(domain, i + 1, size);
    }
}

// Empties the mailboxes and puts the messages of `messages` into the user's
// new mail, owned as the mail server's own files are.
inline void FillMailbox(const MailServerSettings& settings, const std::filesystem::path& messages,
                        const std::string& user)
{
    ResetMailboxes();
    const std::filesystem::path box = std::filesystem::path(settings.maildirBase) / user;
    struct stat owner
    {
    };
    if (stat(box.c_str(), &owner) != 0)
        throw std::runtime_error("no mailbox for " + user);
    for (const auto& entry : std::filesystem::directory_iterator(messages))
    {
        const std::filesystem::path copy = box / "new" / entry.path().filename();
        std::filesystem::copy_file(entry.path(), copy);
        if (chown(copy.c_str(), owner.st_uid, owner.st_gid) != 0)
            throw std::runtime_error("chown failed");
    }
    // Every round starts with nothing waiting to be written: otherwise the
    // disk may still be taking an earlier round's writes while this one runs.
    ::sync();
}

} // namespace bench
