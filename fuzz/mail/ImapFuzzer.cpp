// Feeds arbitrary server bytes to the IMAP response framer and parser; an
// input that starts with a zero byte goes to CImapClient instead, through a
// socket that plays the rest back (its first byte is the receive piece size,
// 0 = as much as asked for), for a whole session: login, SELECT, the listing,
// the messages in one batch, \Seen, a move and LOGOUT.
//
// Besides the sanitizers it checks: a framed response is never complete at a
// shorter length (so bytes arriving piece by piece give the same responses),
// a response that parses has a name or is a continuation, and every parsed
// value can be written back.

#include "mail/ImapClient.h"
#include "mail/ImapResponse.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace
{

constexpr std::size_t kMaxLiteral = 1 << 16;
constexpr std::size_t kMaxLine = 1 << 12;
// Every prefix of a frame is tried only for frames up to this size.
constexpr std::size_t kPrefixCheckLimit = 512;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class PlaybackSocket : public platform::StreamSocket
{
  public:
    PlaybackSocket(std::string_view server, std::size_t piece) : m_server(server), m_piece(piece) {}
    bool Connect(const std::string&, unsigned) override { return true; }
    bool SendAll(std::string_view data) override
    {
        // Every command is whole lines (or a literal's bytes after "+").
        Check(data.find('\0') == std::string_view::npos);
        return !m_closed;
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
        return static_cast<long>(n);
    }
    void Close() override { m_closed = true; }
    bool StartTls(const std::string&) override { return !m_closed; }

  private:
    std::string_view m_server;
    std::size_t m_pos = 0;
    std::size_t m_piece;
    bool m_closed = false;
};

void RunClient(std::string_view input)
{
    if (input.empty())
        return;
    const std::size_t piece = static_cast<unsigned char>(input[0]);
    const std::string_view server = input.substr(1);
    CImapClient client("imaps://127.0.0.1", "bjorn", "pass\xe5");
    client.SetSocketFactory([server, piece] { return std::make_unique<PlaybackSocket>(server, piece); });
    client.SetReplyLimit(4096);
    if (!client.Connect() || !client.SelectInbox())
        return;
    std::vector<ImapMessage> listed;
    std::vector<std::uint32_t> uids;
    if (client.ListMessages(1, listed))
        for (const ImapMessage& message : listed)
            uids.push_back(message.uid);
    client.FetchMessages(uids, [](std::uint32_t, CInternetMessage& message) { message.ParseHeaders(); });
    std::map<std::uint32_t, std::string> headers;
    client.FetchHeaders(uids, headers);
    client.MarkSeen(uids);
    client.MoveTo(uids, "Vimlo");
    client.Disconnect();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (!rest.empty() && rest[0] == '\0')
    {
        RunClient(rest.substr(1));
        return 0;
    }
    while (!rest.empty())
    {
        const imap::Frame frame = imap::FrameResponse(rest, kMaxLiteral, kMaxLine);
        if (frame.state != imap::Framing::Complete)
            break;
        Check(frame.length > 0 && frame.length <= rest.size());
        if (frame.length <= kPrefixCheckLimit)
        {
            for (std::size_t cut = 0; cut < frame.length; ++cut)
                Check(imap::FrameResponse(rest.substr(0, cut), kMaxLiteral, kMaxLine).state !=
                      imap::Framing::Complete);
        }
        const std::string_view bytes = rest.substr(0, frame.length);
        std::string error;
        if (const std::optional<imap::Response> response = imap::ParseResponse(bytes, &error))
        {
            Check(!response->name.empty() || response->kind == imap::Response::Kind::Continuation);
            (void)imap::Describe(response->values);
        }
        else
        {
            Check(!error.empty());
        }
        rest.remove_prefix(frame.length);
    }
    return 0;
}
