#pragma once
// The "Kids" face: the child-friendly font shipped in the program folder's
// "Fonts", registered for this run and standing in for that name.

#include <QString>

namespace platform
{

// Registers every font file in `fontFolder` and maps "Kids" to the first
// family found. False when none could be registered (Qt then picks a face).
bool InstallKidsFont(const QString& fontFolder);

} // namespace platform
