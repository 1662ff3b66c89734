#pragma once
// What the school's settings (platform/settings/SchoolSettings.h) give a run
// beyond the settings files: the default mail servers, and a word to the
// adult when the school's file could not be read.

#include "platform/settings/SchoolSettings.h"

#include <cstdint>

struct CStores;

namespace app
{

// Puts the school's default servers in the session: always when the school
// locked them, else only when the session has none of its own (a fresh
// user). A problem with the school's file goes to the adult's messages, once
// while it lasts. Saves only the adult's messages.
void ApplySchoolDefaults(CStores& stores, const platform::CSchoolSettings& school, std::uint32_t now);

} // namespace app
