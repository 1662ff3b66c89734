#pragma once
// Buffered reading of server replies for the mail clients: whole lines, or a
// block up to a terminator, however the bytes are split across receives.
// Bytes that arrive after what was asked for stay buffered for the next read.

#include "platform/net/Socket.h"

#include <string>
#include <string_view>
#include <vector>

class ReplyReader
{
  public:
    enum class Status
    {
        Ok,
        Broken,  // receive failed, timed out, or the server closed the connection
        TooLong, // more than the limit without the end in sight
    };

    // Forgets buffered bytes (a new connection).
    void Reset();

    // One line up to and including its line feed. `limit` bounds the line.
    Status ReadLine(platform::StreamSocket& socket, std::string& line, std::size_t limit);

    // Appends to `text` until it holds `terminator`, searching from
    // `searchFrom`; `text` then ends with the terminator. `limit` bounds `text`.
    Status ReadThrough(platform::StreamSocket& socket, std::string& text, std::string_view terminator,
                       std::size_t searchFrom, std::size_t limit);

    // Reads and drops bytes up to and including `terminator`, keeping nothing
    // but a few bytes at a time. `before` holds the bytes read just before,
    // in case the terminator began among them.
    Status SkipThrough(platform::StreamSocket& socket, std::string_view terminator, std::string_view before);

    // Appends exactly `count` bytes to `text` (an IMAP literal).
    Status ReadCount(platform::StreamSocket& socket, std::string& text, std::size_t count);
    // Reads and drops exactly `count` bytes, keeping none of them.
    Status SkipCount(platform::StreamSocket& socket, std::size_t count);

    // After a read that was Broken: true when the server had closed the
    // connection, false when the receive failed or nothing came in time.
    // Kept through Reset, so that it can be asked after giving up.
    bool ClosedByServer() const { return m_closed; }

  private:
    long Receive(platform::StreamSocket& socket);
    bool Fill(platform::StreamSocket& socket);
    void Compact();

    std::vector<char> m_chunk; // receive buffer
    std::string m_buffer;
    std::size_t m_pos = 0; // start of the unread bytes in m_buffer
    bool m_closed = false; // the last receive found the connection closed
};
