#include "mail/InternetMessage.h"

#include "mail/MessageDate.h"
#include "platform/Clock.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string_view>

bool CInternetMessage::AddRecipient(const std::string& address, const std::string& name)
{
    m_recipients.push_back({address, name});
    return true;
}

bool CInternetMessage::AddRecipientList(const std::string& text)
{
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(';', start);
        const std::string piece =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);

        const std::size_t open = piece.find('<');
        if (open == std::string::npos)
        {
            m_recipients.push_back({piece, std::string()});
        }
        else
        {
            const std::size_t close = piece.find('>');
            if (close == std::string::npos || close < open)
                return false;
            m_recipients.push_back({piece.substr(open + 1, close - open - 1), piece.substr(0, open)});
        }

        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

int CInternetMessage::GetRecipientCount() const
{
    return static_cast<int>(m_recipients.size());
}

bool CInternetMessage::GetRecipient(std::string& address, std::string& name, int index) const
{
    if (index < 0 || index >= GetRecipientCount())
        return false;
    address = m_recipients[static_cast<std::size_t>(index)].address;
    name = m_recipients[static_cast<std::size_t>(index)].name;
    return true;
}

namespace
{

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Tue, 14 Nov 2023 23:13:20 +0100": local time with English names whatever
// the process locale is (strftime would follow LC_TIME), a four-digit year and
// the zone as its offset from UTC, as RFC 5322 asks of a sender. A zone's name
// ("CET") is not understood by readers, who then take the time as UTC.
std::string FormatDate(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    constexpr long kSecondsPerMinute = 60;
    constexpr long kMinutesPerHour = 60;
    const long offsetMinutes = local.tm_gmtoff / kSecondsPerMinute;
    const long absoluteMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kWeekdays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offsetMinutes < 0 ? '-' : '+', absoluteMinutes / kMinutesPerHour,
                  absoluteMinutes % kMinutesPerHour);
    return text;
}

// The value of the first line that starts with `name`, at the start of the
// block or right after a CR LF; runs to the next CR LF or the block's end.
std::optional<std::string> FindHeader(const std::string& block, std::string_view name)
{
    std::size_t pos = 0;
    for (;;)
    {
        if (block.compare(pos, name.size(), name) == 0)
        {
            const std::size_t valueStart = pos + name.size();
            const std::size_t valueEnd = block.find("\r\n", valueStart);
            return block.substr(valueStart,
                                valueEnd == std::string::npos ? std::string::npos : valueEnd - valueStart);
        }
        const std::size_t next = block.find("\r\n", pos);
        if (next == std::string::npos)
            return std::nullopt;
        pos = next + 2;
    }
}

// The bare address of a From value: what stands between "<" and ">" when the
// value has a display name ("Anna <anna@example.org>"), else the whole value.
std::string BareAddress(const std::string& value)
{
    const std::size_t open = value.find('<');
    if (open == std::string::npos)
        return value;
    const std::size_t close = value.find('>', open + 1);
    if (close == std::string::npos)
        return value;
    return value.substr(open + 1, close - open - 1);
}

} // namespace

bool CInternetMessage::BuildHeaders()
{
    if (m_recipients.empty())
        return false;

    std::string to;
    for (std::size_t i = 0; i < m_recipients.size(); ++i)
    {
        if (i > 0)
            to += ',';
        to += m_recipients[i].name;
        to += '<';
        to += m_recipients[i].address;
        to += '>';
    }

    m_date = platform::Now();
    m_headerText = "Date: " + FormatDate(m_date) + "\r\nFrom: " + m_sender + "\r\nTo: " + to +
                   "\r\nSubject: " + m_subject + "\r\n" + m_extraHeaders;
    return true;
}

bool CInternetMessage::ParseHeaders()
{
    const auto from = FindHeader(m_headerText, "From: ");
    if (!from)
        return false;
    m_sender = BareAddress(*from);

    const auto to = FindHeader(m_headerText, "To: ");
    if (!to)
        return false;
    AddRecipientList(*to);

    const auto date = FindHeader(m_headerText, "Date: ");
    if (!date)
        return false;
    // The time the letter was written, where its Date line tells it.
    m_date = LetterTime(*date, platform::Now());

    const auto subject = FindHeader(m_headerText, "Subject: ");
    if (!subject)
        return false;
    m_subject = *subject;

    if (const auto cc = FindHeader(m_headerText, "Cc: "))
        AddRecipientList(*cc);
    return true;
}

void CInternetMessage::FromWire(std::string text, std::size_t begin, std::size_t end, WireLines lines)
{
    const auto appendLines = [lines](std::string& out, std::string_view part)
    {
        if (lines == WireLines::DotStuffed)
            AppendUnstuffedLines(out, part);
        else
            out.append(part);
    };
    const auto keepLines = [lines](std::string& whole, std::size_t from, std::size_t to)
    {
        if (lines == WireLines::DotStuffed)
        {
            KeepUnstuffedLines(whole, from, to);
            return;
        }
        whole.resize(to);
        whole.erase(0, from);
    };

    m_headerText.clear();
    m_body.clear();
    const std::size_t separator = text.find("\r\n\r\n", begin);
    if (separator != std::string::npos && separator + 4 <= end)
    {
        appendLines(m_headerText, std::string_view(text).substr(begin, separator - begin));
        keepLines(text, separator + 4, end);
        m_body = std::move(text);
    }
    else if (text.compare(begin, 2, "\r\n") == 0)
    {
        // No headers at all: the empty line comes first.
        keepLines(text, begin + 2, end);
        m_body = std::move(text);
    }
    else
    {
        // Headers only, with no empty line after them.
        const bool lineEnd = end >= begin + 2 && text.compare(end - 2, 2, "\r\n") == 0;
        appendLines(m_headerText, std::string_view(text).substr(begin, (lineEnd ? end - 2 : end) - begin));
    }

    m_sender.clear();
    m_date = 0;
    ParseHeaders();
    if (m_date == 0)
        m_date = platform::Now();
}

void CInternetMessage::StuffDotLines(std::string& text)
{
    // Count first so the text is rewritten in one pass.
    std::size_t dots = 0;
    for (std::size_t lineStart = 0; lineStart < text.size();)
    {
        const std::size_t lf = text.find('\n', lineStart);
        if (lf == std::string::npos)
            break; // an unfinished last line is not a line yet
        if (text[lineStart] == '.')
            ++dots;
        lineStart = lf + 1;
    }
    if (dots == 0)
        return;

    std::string out;
    out.reserve(text.size() + dots);
    std::size_t lineStart = 0;
    while (lineStart < text.size())
    {
        const std::size_t lf = text.find('\n', lineStart);
        if (lf == std::string::npos)
            break;
        if (text[lineStart] == '.')
            out += '.';
        out.append(text, lineStart, lf + 1 - lineStart);
        lineStart = lf + 1;
    }
    out.append(text, lineStart, std::string::npos);
    text = std::move(out);
}

void CInternetMessage::AppendUnstuffedLines(std::string& out, std::string_view lines)
{
    out.reserve(out.size() + lines.size());
    std::size_t pos = 0;
    while (pos < lines.size())
    {
        if (lines[pos] == '.')
            ++pos;
        const std::size_t lf = lines.find('\n', pos);
        const std::size_t stop = lf == std::string_view::npos ? lines.size() : lf + 1;
        out.append(lines.substr(pos, stop - pos));
        pos = stop;
    }
}

void CInternetMessage::KeepUnstuffedLines(std::string& text, std::size_t from, std::size_t to)
{
    to = std::min(to, text.size());
    std::size_t read = std::min(from, to);
    std::size_t write = 0;
    while (read < to)
    {
        if (text[read] == '.')
            ++read;
        const std::size_t lf = text.find('\n', read);
        const std::size_t stop = lf == std::string::npos || lf >= to ? to : lf + 1;
        // The bytes only move towards the front.
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(read),
                  text.begin() + static_cast<std::ptrdiff_t>(stop),
                  text.begin() + static_cast<std::ptrdiff_t>(write));
        write += stop - read;
        read = stop;
    }
    text.resize(write);
}

void CInternetMessage::UnstuffDotLines(std::string& text)
{
    // An unfinished last line is not a line yet, and keeps its dot.
    const std::size_t lastLf = text.rfind('\n');
    const std::size_t complete = lastLf == std::string::npos ? 0 : lastLf + 1;
    std::string out;
    AppendUnstuffedLines(out, std::string_view(text).substr(0, complete));
    out.append(text, complete, std::string::npos);
    text = std::move(out);
}

void CInternetMessage::StuffDots()
{
    StuffDotLines(m_body);
}

void CInternetMessage::UnstuffDots()
{
    UnstuffDotLines(m_body);
}
