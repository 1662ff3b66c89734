#pragma once
// A written record of mail conversations, for an adult or a helper who wants
// to see why mail does not work. Each line the client sends is written as
// "C: line", each line the server sends as "S: line" (a last piece without a
// line end as "P: piece"), notes as "# note"; the scripted test peers replay
// the same rows. Secrets never reach the file: the caller passes the text to
// write in their place.
//
// Switched on by the VIMLO_MAIL_LOG environment variable (a file that lines
// are added to) or by the client's SetMailLog.

#include <cstdio>
#include <string>
#include <string_view>

class MailLog
{
  public:
    // The path in VIMLO_MAIL_LOG, or "" when it is not set.
    static std::string PathFromEnvironment();

    explicit MailLog(std::string path = PathFromEnvironment());
    ~MailLog();
    MailLog(const MailLog&) = delete;
    MailLog& operator=(const MailLog&) = delete;

    // "" switches the log off.
    void SetPath(std::string path);
    bool IsOn() const { return !m_path.empty(); }

    void Note(std::string_view text);
    void Client(std::string_view bytes);
    void Server(std::string_view bytes);

  private:
    void Write(char direction, std::string_view bytes);

    std::string m_path;
    std::FILE* m_file = nullptr; // opened on the first line
};
