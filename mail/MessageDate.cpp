#include "mail/MessageDate.h"

#include <array>
#include <string>
#include <vector>

namespace
{

constexpr std::time_t kHour = 3600;
constexpr std::time_t kDay = 24 * kHour;
// Later than the fetch by more than this, a Date line is not believed.
constexpr std::time_t kLargestClockLead = kDay;

constexpr std::array<std::string_view, 7> kWeekdays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

struct NamedZone
{
    std::string_view name; // lower case
    int hours;             // east of UTC
};

// RFC 5322's obsolete zones, the common European abbreviations, and the
// Windows names of the zones of the Nordic countries.
constexpr std::array<NamedZone, 24> kZones = {{
    {"ut", 0},
    {"utc", 0},
    {"gmt", 0},
    {"z", 0},
    {"est", -5},
    {"edt", -4},
    {"cst", -6},
    {"cdt", -5},
    {"mst", -7},
    {"mdt", -6},
    {"pst", -8},
    {"pdt", -7},
    {"wet", 0},
    {"west", 1},
    {"bst", 1},
    {"cet", 1},
    {"cest", 2},
    {"met", 1},
    {"mest", 2},
    {"eet", 2},
    {"eest", 3},
    {"w. europe standard time", 1},
    {"w. europe daylight time", 2},
    {"fle standard time", 2},
}};

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value in lower case with its comments, folds and tabs made spaces;
// none when a comment is not closed.
std::optional<std::string> Plain(std::string_view value)
{
    std::string text;
    int depth = 0;
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        const char c = value[i];
        if (depth > 0 && c == '\\')
            ++i; // a quoted character inside a comment
        else if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            text += c == '\r' || c == '\n' || c == '\t' ? ' ' : Lower(c);
        if (depth > 0 && (c == '(' || c == ')'))
            text += ' ';
    }
    if (depth > 0)
        return std::nullopt;
    return text;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text)
    {
        if (c == ' ')
        {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        }
        else
            word += c;
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// The number written by the digits of `word` alone, if it has 1 to `most`.
std::optional<int> Number(std::string_view word, std::size_t most)
{
    if (word.empty() || word.size() > most)
        return std::nullopt;
    int value = 0;
    for (const char c : word)
    {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int MonthOf(std::string_view word)
{
    for (std::size_t m = 0; m < kMonths.size(); ++m)
        if (word == kMonths[m])
            return static_cast<int>(m) + 1;
    return 0;
}

bool IsWeekday(std::string_view word)
{
    for (const std::string_view day : kWeekdays)
        if (word == day)
            return true;
    return false;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays.at(static_cast<std::size_t>(month - 1));
}

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
std::time_t DaysSinceEpoch(int year, int month, int day)
{
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::time_t>(era) * 146097 + dayOfEra - 719468;
}

// hh:mm or hh:mm:ss, as seconds of the day.
std::optional<std::time_t> TimeOfDay(std::string_view word)
{
    std::vector<int> fields;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t colon = word.find(':', start);
        const std::optional<int> field = Number(
            word.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start), 2);
        if (!field)
            return std::nullopt;
        fields.push_back(*field);
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (fields.size() < 2 || fields.size() > 3 || fields[0] > 23 || fields[1] > 59 ||
        (fields.size() == 3 && fields[2] > 60))
        return std::nullopt;
    return static_cast<std::time_t>(fields[0]) * kHour + fields[1] * 60 +
           (fields.size() == 3 ? fields[2] : 0);
}

// The zone's offset east of UTC in seconds, from the words after the time.
std::optional<std::time_t> ZoneOffset(const std::vector<std::string>& words, std::size_t first)
{
    if (first == words.size())
        return 0;
    std::string zone;
    for (std::size_t i = first; i < words.size(); ++i)
        zone += (zone.empty() ? "" : " ") + words[i];
    if (zone[0] == '+' || zone[0] == '-')
    {
        const std::optional<int> digits =
            zone.size() == 5 ? Number(std::string_view(zone).substr(1), 4) : std::nullopt;
        if (!digits || *digits / 100 > 23 || *digits % 100 > 59)
            return std::nullopt;
        const std::time_t offset = static_cast<std::time_t>(*digits / 100) * kHour + (*digits % 100) * 60;
        return zone[0] == '-' ? -offset : offset;
    }
    for (const NamedZone& named : kZones)
        if (zone == named.name)
            return static_cast<std::time_t>(named.hours) * kHour;
    // Another name (a military letter, a zone the platform spelt out): no
    // information on the offset, read as UTC.
    for (const char c : zone)
        if (!IsLetter(c) && c != ' ' && c != '.')
            return std::nullopt;
    return 0;
}

} // namespace

std::optional<std::time_t> ReadMessageDate(std::string_view value)
{
    std::optional<std::string> text = Plain(value);
    if (!text)
        return std::nullopt;
    // The weekday, with its comma or without; it is not checked against the date.
    const std::size_t comma = text->find(',');
    if (comma != std::string::npos)
    {
        const std::vector<std::string> before = Words(text->substr(0, comma));
        if (before.size() != 1 || !IsWeekday(before[0]))
            return std::nullopt;
        text->erase(0, comma + 1);
    }
    std::vector<std::string> words = Words(*text);
    if (!words.empty() && IsWeekday(words[0]))
        words.erase(words.begin());
    if (words.size() < 4)
        return std::nullopt;

    const std::optional<int> day = Number(words[0], 2);
    const int month = MonthOf(words[1]);
    std::optional<int> year = Number(words[2], 4);
    const std::optional<std::time_t> time = TimeOfDay(words[3]);
    if (!day || month == 0 || !year || !time)
        return std::nullopt;
    // Two-digit years as RFC 5322 reads them; three digits count from 1900.
    if (words[2].size() == 2)
        *year += *year < 50 ? 2000 : 1900;
    else if (words[2].size() == 3)
        *year += 1900;
    if (*day < 1 || *day > DaysInMonth(*year, month))
        return std::nullopt;
    const std::optional<std::time_t> offset = ZoneOffset(words, 4);
    if (!offset)
        return std::nullopt;
    return DaysSinceEpoch(*year, month, *day) * kDay + *time - *offset;
}

std::time_t LetterTime(std::string_view dateValue, std::time_t fetched)
{
    const std::optional<std::time_t> written = ReadMessageDate(dateValue);
    if (!written || *written < 0 || *written > fetched + kLargestClockLead)
        return fetched;
    return *written;
}
