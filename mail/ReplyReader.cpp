#include "mail/ReplyReader.h"

#include "platform/Memory.h"

#include <algorithm>

namespace
{
constexpr std::size_t kChunk = 64 * 1024;

// Makes room for `more` bytes at the end of `text`. The room doubles, so a
// large reply is copied only a few times, and the new pages are made present
// in one call; nothing is reserved for bytes that have not arrived.
void MakeRoom(std::string& text, std::size_t more)
{
    const std::size_t needed = text.size() + more;
    if (needed <= text.capacity())
        return;
    text.reserve(std::max(needed, 2 * text.capacity()));
    platform::PrefaultForWriting(text.data() + text.size(), text.capacity() - text.size());
}
} // namespace

void ReplyReader::Reset()
{
    m_buffer.clear();
    m_pos = 0;
}

long ReplyReader::Receive(platform::StreamSocket& socket)
{
    const long n = socket.Receive(m_chunk.data(), m_chunk.size());
    m_closed = n == 0;
    return n;
}

void ReplyReader::Compact()
{
    if (m_pos == m_buffer.size())
    {
        m_buffer.clear();
        m_pos = 0;
    }
    else if (m_pos > kChunk)
    {
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
}

bool ReplyReader::Fill(platform::StreamSocket& socket)
{
    Compact();
    if (m_chunk.empty())
        m_chunk.resize(kChunk);
    const long n = Receive(socket);
    if (n <= 0)
        return false;
    m_buffer.append(m_chunk.data(), static_cast<std::size_t>(n));
    return true;
}

ReplyReader::Status ReplyReader::ReadLine(platform::StreamSocket& socket, std::string& line,
                                          std::size_t limit)
{
    std::size_t scanned = m_pos;
    for (;;)
    {
        const std::size_t lf = m_buffer.find('\n', scanned);
        if (lf != std::string::npos && lf + 1 - m_pos <= limit)
        {
            line.assign(m_buffer, m_pos, lf + 1 - m_pos);
            m_pos = lf + 1;
            Compact();
            return Status::Ok;
        }
        if (m_buffer.size() - m_pos >= limit)
            return Status::TooLong;
        // Fill may move the unread bytes to the front of the buffer.
        const std::size_t scannedCount = m_buffer.size() - m_pos;
        if (!Fill(socket))
            return Status::Broken;
        scanned = m_pos + scannedCount;
    }
}

ReplyReader::Status ReplyReader::SkipThrough(platform::StreamSocket& socket, std::string_view terminator,
                                             std::string_view before)
{
    const std::size_t keep = terminator.size() - 1;
    std::string window(before.substr(before.size() > keep ? before.size() - keep : 0));
    window.append(m_buffer, m_pos, std::string::npos);
    m_buffer.clear();
    m_pos = 0;
    if (m_chunk.empty())
        m_chunk.resize(kChunk);
    for (;;)
    {
        const std::size_t found = window.find(terminator);
        if (found != std::string::npos)
        {
            m_buffer.assign(window, found + terminator.size(), std::string::npos); // the next reply's bytes
            return Status::Ok;
        }
        window.erase(0, window.size() > keep ? window.size() - keep : 0);
        const long n = Receive(socket);
        if (n <= 0)
            return Status::Broken;
        window.append(m_chunk.data(), static_cast<std::size_t>(n));
    }
}

ReplyReader::Status ReplyReader::ReadThrough(platform::StreamSocket& socket, std::string& text,
                                             std::string_view terminator, std::size_t searchFrom,
                                             std::size_t limit)
{
    // New bytes go straight onto the end of `text`; only they (and the few
    // bytes before them that could start a terminator) are searched.
    text.append(m_buffer, m_pos, std::string::npos);
    m_buffer.clear();
    m_pos = 0;
    if (m_chunk.empty())
        m_chunk.resize(kChunk);
    for (;;)
    {
        const std::size_t found = text.find(terminator, searchFrom);
        if (found != std::string::npos)
        {
            const std::size_t end = found + terminator.size();
            m_buffer.assign(text, end, std::string::npos); // the next reply's bytes
            text.resize(end);
            return text.size() > limit ? Status::TooLong : Status::Ok;
        }
        if (text.size() > limit)
            return Status::TooLong;
        if (text.size() >= terminator.size())
            searchFrom = std::max(searchFrom, text.size() - terminator.size() + 1);
        const long n = Receive(socket);
        if (n <= 0)
            return Status::Broken;
        MakeRoom(text, static_cast<std::size_t>(n));
        text.append(m_chunk.data(), static_cast<std::size_t>(n));
    }
}

ReplyReader::Status ReplyReader::ReadCount(platform::StreamSocket& socket, std::string& text,
                                           std::size_t count)
{
    const std::size_t buffered = std::min(count, m_buffer.size() - m_pos);
    MakeRoom(text, count);
    text.append(m_buffer, m_pos, buffered);
    m_pos += buffered;
    Compact();
    std::size_t missing = count - buffered;
    if (m_chunk.empty())
        m_chunk.resize(kChunk);
    while (missing > 0)
    {
        const long n = Receive(socket);
        if (n <= 0)
            return Status::Broken;
        const std::size_t got = static_cast<std::size_t>(n);
        const std::size_t used = std::min(got, missing);
        text.append(m_chunk.data(), used);
        // What came after the count belongs to the next reply.
        m_buffer.append(m_chunk.data() + used, got - used);
        missing -= used;
    }
    return Status::Ok;
}

ReplyReader::Status ReplyReader::SkipCount(platform::StreamSocket& socket, std::size_t count)
{
    const std::size_t buffered = std::min(count, m_buffer.size() - m_pos);
    m_pos += buffered;
    Compact();
    std::size_t missing = count - buffered;
    if (m_chunk.empty())
        m_chunk.resize(kChunk);
    while (missing > 0)
    {
        const long n = Receive(socket);
        if (n <= 0)
            return Status::Broken;
        const std::size_t got = static_cast<std::size_t>(n);
        const std::size_t used = std::min(got, missing);
        m_buffer.append(m_chunk.data() + used, got - used);
        missing -= used;
    }
    return Status::Ok;
}
