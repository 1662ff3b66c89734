#pragma once
// The children's mail, names and pictures are for the family alone: the data
// folder is readable by its owner only, and so is every file the program
// writes there. Folders and files made by earlier versions, which kept the
// usual 0755 and 0644, are tightened at start.

#include <string>

namespace platform
{

inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateFolderMode = 0700;
// The file-creation mask that gives what the program makes these modes.
inline constexpr unsigned kPrivateUmask = 0077;

// What the program tightens in a folder.
enum class PrivateScope
{
    // A folder that holds the family's data only: the folder itself and
    // everything below it.
    WholeFolder,
    // A program folder that is also the data folder: only the files the
    // program writes there (the stores, their side files and the files set
    // aside, and the Pictures folder); the program's own files stay as the
    // adult installed them.
    DataFilesOnly
};

struct PrivacyResult
{
    int changed = 0;   // folders and files whose mode was narrowed
    int failed = 0;    // those whose mode could not be changed
    std::string error; // the first that failed and why (its path as the system spells it)
};

// Narrows folders to kPrivateFolderMode and files to kPrivateFileMode in
// `folder` as `scope` says. Links are never followed and what belongs to
// another user is left alone. A disk that keeps no modes (a shared FAT or SMB
// disk) refuses: the result says so and the rest is still done.
PrivacyResult MakeFolderPrivate(const std::string& folder, PrivateScope scope);

// For tests: makes every later mode change fail as a disk without modes
// does, until set back to false.
void FailModeChanges(bool fail);

} // namespace platform
