// Feeds arbitrary server bytes to CSMTP and CPop3Client through a socket that
// plays them back, and arbitrary text to the header parser and the dot rules.
//
// Input: byte 0 picks the target, byte 1 the receive piece size (0 = as much
// as asked for); for SMTP byte 2 is the length of the body that follows; the
// rest is what the server says (or the text for the parser).
//
// Besides the sanitizers it checks: each client gives the same results however
// the bytes are cut, every command is one line, the message data never holds
// a line that ends it early, and the dot rules undo each other.

#include "mail/InternetMessage.h"
#include "mail/Pop3Client.h"
#include "mail/Smtp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

class PlaybackSocket : public platform::StreamSocket
{
  public:
    PlaybackSocket(std::string_view server, std::size_t piece, std::string& written)
        : m_server(server), m_piece(piece), m_written(written)
    {
    }
    bool Connect(const std::string&, unsigned) override { return true; }
    bool SendAll(std::string_view data) override
    {
        if (m_closed)
            return false;
        m_written.append(data);
        return true;
    }
    long Receive(char* buffer, std::size_t capacity) override
    {
        if (m_closed)
            return -1;
        std::size_t n = std::min(capacity, m_server.size() - m_pos);
        if (m_piece > 0)
            n = std::min(n, m_piece);
        std::memcpy(buffer, m_server.data() + m_pos, n);
        m_pos += n;
        return static_cast<long>(n); // 0 at the end: the server hung up
    }
    void Close() override { m_closed = true; }

  private:
    std::string_view m_server;
    std::size_t m_pos = 0;
    std::size_t m_piece;
    std::string& m_written;
    bool m_closed = false;
};

constexpr std::size_t kLimit = 4096;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Describe(std::string& log, const CInternetMessage& m)
{
    log += "|sender=" + m.m_sender + "|subject=" + m.m_subject + "|header=" + m.m_headerText +
           "|body=" + m.m_body;
    for (int i = 0; i < m.GetRecipientCount(); ++i)
    {
        std::string address, name;
        m.GetRecipient(address, name, i);
        log += "|rcpt=" + name + "<" + address + ">";
    }
}

// Every command ends with CR LF and holds no other line break.
void CheckCommands(std::string_view written)
{
    std::size_t start = 0;
    while (start < written.size())
    {
        const std::size_t crlf = written.find("\r\n", start);
        Check(crlf != std::string_view::npos);
        Check(written.substr(start, crlf - start).find_first_of("\r\n") == std::string_view::npos);
        start = crlf + 2;
    }
}

std::string RunPop3(std::string_view server, std::size_t piece, std::string& written)
{
    std::string log;
    {
        CPop3Client pop3("server", 110, "bjorn", "secret");
        pop3.SetSocketFactory([&] { return std::make_unique<PlaybackSocket>(server, piece, written); });
        pop3.SetReplyLimit(kLimit);
        const bool connected = pop3.Connect();
        log += connected ? "C1" : "C0";
        const int count = pop3.GetMessageCount();
        log += "|n=" + std::to_string(count);
        for (int i = 1; i <= std::min(count, 4); ++i)
        {
            CInternetMessage message;
            const bool ok = pop3.RetrieveMessage(i, message);
            log += ok ? "|R1" : "|R0";
            if (ok)
                Describe(log, message);
            log += pop3.DeleteMessage(i) ? "|D1" : "|D0";
        }
        log += pop3.Disconnect() ? "|Q1" : "|Q0";
        log += "|" + pop3.GetErrorText();
    }
    CheckCommands(written);
    return log;
}

std::string RunSmtp(std::string_view server, std::string_view body, std::size_t piece, std::string& written)
{
    std::string log;
    std::string expectedBody(body);
    {
        CSMTP smtp("server", 25);
        smtp.SetSocketFactory([&] { return std::make_unique<PlaybackSocket>(server, piece, written); });
        smtp.SetReplyLimit(kLimit);
        log += smtp.Connect() ? "C1" : "C0";
        CInternetMessage message;
        message.m_sender = "anna@vimlo.test";
        message.AddRecipientList("bjorn@vimlo.test;Carl <carl@vimlo.test>");
        message.m_subject = "Vimlo mail";
        message.m_body = std::string(body);
        log += smtp.SendMail(message) ? "|S1" : "|S0";
        log += smtp.Disconnect() ? "|Q1" : "|Q0";
        log += "|" + smtp.GetErrorText();
    }

    // The data phase, if it was reached: everything between "DATA" and the
    // final end mark. No line in it may be a lone dot (it would end the data
    // early), whether lines end with CR LF or, as some servers also accept,
    // with LF alone.
    const std::size_t data = written.find("DATA\r\n");
    const std::size_t end = written.find("\r\n.\r\n", data == std::string::npos ? 0 : data);
    if (data != std::string::npos && end != std::string::npos)
    {
        const std::string text = written.substr(data + 6, end + 2 - (data + 6));
        std::size_t lineStart = 0;
        while (lineStart < text.size())
        {
            std::size_t lf = text.find('\n', lineStart);
            if (lf == std::string::npos)
                lf = text.size();
            std::string_view line(text.data() + lineStart, lf - lineStart);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            Check(line != ".");
            lineStart = lf + 1;
        }
        // The body comes back whole when the dots are taken off again; the
        // empty line before the end mark follows it.
        if (expectedBody.size() < 2 || expectedBody.compare(expectedBody.size() - 2, 2, "\r\n") != 0)
            expectedBody += "\r\n";
        std::string sentBody = text.substr(text.find("\r\n\r\n") + 4);
        CInternetMessage::UnstuffDotLines(sentBody);
        Check(sentBody == expectedBody + "\r\n");
    }
    return log;
}

void RunText(std::string_view input)
{
    CInternetMessage message;
    message.m_headerText = std::string(input);
    message.ParseHeaders();
    message.AddRecipientList(std::string(input));
    std::string address, name;
    for (int i = 0; i < message.GetRecipientCount(); ++i)
        Check(message.GetRecipient(address, name, i));

    message.m_body = std::string(input);
    message.StuffDots();
    message.UnstuffDots();
    Check(message.m_body == input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const int target = data[0] % 3;
    const std::size_t piece = data[1] % 8;

    if (target == 0)
    {
        // The same bytes cut differently must give the same conversation.
        const std::string_view server = input.substr(2);
        std::string writtenCut, writtenWhole;
        const std::string cut = RunPop3(server, piece, writtenCut);
        const std::string whole = RunPop3(server, 0, writtenWhole);
        if (std::getenv("MAIL_FUZZ_VERBOSE"))
            std::fprintf(stderr, "cut:   %s\nwhole: %s\n", cut.c_str(), whole.c_str());
        Check(cut == whole);
        Check(writtenCut == writtenWhole);
    }
    else if (target == 1)
    {
        if (size < 3)
            return 0;
        const std::size_t bodyLength = std::min<std::size_t>(data[2], size - 3);
        const std::string_view body = input.substr(3, bodyLength);
        const std::string_view server = input.substr(3 + bodyLength);
        std::string writtenCut, writtenWhole;
        const std::string cut = RunSmtp(server, body, piece, writtenCut);
        const std::string whole = RunSmtp(server, body, 0, writtenWhole);
        Check(cut == whole);
        // The clients wrote the same bytes, but for the Date value, which
        // follows the clock.
        auto withoutDate = [](std::string written)
        {
            const std::size_t date = written.find("DATA\r\nDate: ");
            if (date != std::string::npos)
                written.erase(date + 12, written.find("\r\n", date + 12) - (date + 12));
            return written;
        };
        Check(withoutDate(writtenCut) == withoutDate(writtenWhole));
    }
    else
    {
        RunText(input.substr(2));
    }
    return 0;
}
