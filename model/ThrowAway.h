#pragma once
// What a child and an adult do with the bin, each saving both files in the
// order model/MailBin.h gives. Each returns what went wrong, to show; when a
// save fails, what is in memory is put back as the files have it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CStores;

// From the mailbox into the bin: saves the bin, then the mailbox.
std::vector<std::string> ThrowAway(CStores& stores, std::uint32_t id);
// From the bin back into the mailbox where it came in: saves the mailbox,
// then the bin.
std::vector<std::string> RestoreFromBin(CStores& stores, std::uint32_t id);
// Deletes every letter of the bin for good: saves the bin.
std::vector<std::string> EmptyBin(CStores& stores);

// For tests: called between the two saves of a throw or a restore, where a
// program killed must lose nothing; none unless set.
void SetBetweenBinSaves(std::function<void()> hook);

// What is shown when a letter cannot be thrown away, followed by the reason.
inline constexpr const char* kNotThrownAway = "Beklager, men e-posten kunne ikke kastes.\n\n";
// What is shown when a letter cannot be restored, followed by the reason.
inline constexpr const char* kNotRestored = "Beklager, men e-posten kunne ikke hentes tilbake.\n\n";
// What is shown when the bin cannot be emptied, followed by the reason.
inline constexpr const char* kBinNotEmptied = "Beklager, men papirkurven kunne ikke t\xf8mmes.\n\n";
