#pragma once
// How the inbox writes an e-mail's time: "Monday, January 01, 2024 - 10:00",
// local time, with English day and month names whatever the system's language.

#include <ctime>
#include <string>

std::string FormatMailDate(std::time_t time);
