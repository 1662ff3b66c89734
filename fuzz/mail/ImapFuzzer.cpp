// Feeds arbitrary server bytes to the IMAP response framer and parser.
//
// Besides the sanitizers it checks: a framed response is never complete at a
// shorter length (so bytes arriving piece by piece give the same responses),
// a response that parses has a name or is a continuation, and every parsed
// value can be written back.

#include "mail/ImapResponse.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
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
