#pragma once
// Where the program reads what ships with it and where it keeps a family's
// data. This is the one place that decides; the rest of the program asks the
// answer (CSession for the screens and stores, RunFolders below for the
// platform's own files).
//
// Run from a program folder it can write in (a build, a copied folder), both
// are that folder, as always. Installed (the executable in a "bin" folder, the
// shipped files in "share/vimlo" beside it) or run from a folder it cannot
// write in, the program reads the shipped files where they lie and keeps its
// data (the four stores, the converted pictures, the lock and the files set
// aside) in the user's data folder, "$XDG_DATA_HOME/vimlo". A data folder
// named on the command line is used in either case.

#include <string>

namespace platform
{

struct ProgramFolders
{
    std::string program;   // the executable's folder
    std::string shipped;   // Symbols, Languages, Sounds, Fonts and the three pictures
    std::string data;      // the stores, Pictures, the lock, files set aside
    std::string modules;   // the sound module
    bool separate = false; // the data is kept apart from the program folder
    // Every folder is a path as the system spells it (bytes), ending with "/";
    // empty before the run's folders are decided (see RunFolders).
};

// What the decision reads from the environment.
struct FolderEnvironment
{
    std::string xdgDataHome; // $XDG_DATA_HOME; ignored unless absolute
    std::string home;        // the user's home folder
};
FolderEnvironment CurrentFolderEnvironment();

// Decides the folders for an executable in `executableFolder` (absolute).
// `dataOption`, when not empty, is the data folder the adult named (absolute).
ProgramFolders FindProgramFolders(const std::string& executableFolder, const std::string& dataOption,
                                  const FolderEnvironment& environment);

// The user's own data folder for the program: "$XDG_DATA_HOME/vimlo/", else
// "~/.local/share/vimlo/".
std::string UserDataFolder(const FolderEnvironment& environment);

// True when a file can be made in `folder` (tried, not guessed from the mode
// bits: the administrator may write anywhere but on a read-only disk).
bool FolderIsWritable(const std::string& folder);

// Makes `folder` and the folders above it when missing; false when it cannot.
bool MakeFolder(const std::string& folder, std::string* error = nullptr);

// The folders of this run, set once at start. Until then every folder is
// empty, so files are looked for in the working directory as before.
const ProgramFolders& RunFolders();
void SetRunFolders(ProgramFolders folders);

} // namespace platform
