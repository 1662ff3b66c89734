#include "mail/MailLog.h"

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

std::string MailLog::PathFromEnvironment()
{
    const char* path = std::getenv("VIMLO_MAIL_LOG");
    return path != nullptr ? std::string(path) : std::string();
}

MailLog::MailLog(std::string path) : m_path(std::move(path)) {}

MailLog::~MailLog()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void MailLog::SetPath(std::string path)
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    m_path = std::move(path);
}

void MailLog::Note(std::string_view text)
{
    if (!IsOn())
        return;
    std::string line = "# ";
    line += text;
    line += "\r\n";
    Write('#', line);
}

void MailLog::Client(std::string_view bytes)
{
    if (IsOn())
        Write('C', bytes);
}

void MailLog::Server(std::string_view bytes)
{
    if (IsOn())
        Write('S', bytes);
}

void MailLog::Write(char direction, std::string_view bytes)
{
    if (m_file == nullptr)
    {
        // Appended to, so that several conversations stay in one file; only
        // the user may read it, as it holds the messages.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        m_file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
        if (m_file == nullptr)
        {
            if (fd >= 0)
                ::close(fd);
            m_path.clear(); // a log that cannot be written must not stop the mail
            return;
        }
    }
    std::string out;
    std::size_t pos = 0;
    while (pos < bytes.size())
    {
        const std::size_t lf = bytes.find('\n', pos);
        const bool whole = lf != std::string_view::npos;
        std::size_t textEnd = whole ? lf : bytes.size();
        if (whole && textEnd > pos && bytes[textEnd - 1] == '\r')
            --textEnd;
        if (direction != '#')
            out += whole || direction == 'C' ? std::string(1, direction) + ": " : std::string("P: ");
        out.append(bytes.substr(pos, textEnd - pos));
        out += '\n';
        pos = whole ? lf + 1 : bytes.size();
    }
    std::fwrite(out.data(), 1, out.size(), m_file);
    std::fflush(m_file);
}
