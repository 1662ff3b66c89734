#include "screens/inbox/MailDate.h"

#include <array>
#include <cstdio>

namespace
{

// Spelt out here: strftime's %A and %B follow the locale Qt sets at start-up.
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

} // namespace

std::string FormatMailDate(std::time_t time)
{
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return std::string();
    char text[96];
    std::snprintf(text, sizeof text, "%s, %s %02d, %04d - %02d:%02d",
                  kDays.at(static_cast<std::size_t>(local.tm_wday)),
                  kMonths.at(static_cast<std::size_t>(local.tm_mon)), local.tm_mday, local.tm_year + 1900,
                  local.tm_hour, local.tm_min);
    return text;
}
