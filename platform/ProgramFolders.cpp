#include "platform/ProgramFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

// Where an installed copy's files lie, relative to the executable's folder;
// the build sets them from the install layout.
#ifndef VIMLO_SHIPPED_FROM_PROGRAM
#define VIMLO_SHIPPED_FROM_PROGRAM "../share/vimlo"
#endif
#ifndef VIMLO_MODULES_FROM_PROGRAM
#define VIMLO_MODULES_FROM_PROGRAM "../lib/vimlo"
#endif

namespace platform
{

namespace
{

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// `relative` below `folder`, with "." and ".." taken out.
std::string Below(const std::string& folder, const char* relative)
{
    return WithSlash((std::filesystem::path(folder) / relative).lexically_normal().string());
}

bool IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that holds the shipped files: the symbols are the one part the
// program cannot run without.
bool HoldsShippedFiles(const std::string& folder)
{
    return IsFolder(folder + "Symbols");
}

ProgramFolders g_runFolders;

} // namespace

FolderEnvironment CurrentFolderEnvironment()
{
    FolderEnvironment environment;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"))
        environment.xdgDataHome = xdg;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        environment.home = home;
    else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        environment.home = entry->pw_dir;
    return environment;
}

std::string UserDataFolder(const FolderEnvironment& environment)
{
    // The base directory rules: a relative XDG_DATA_HOME is ignored.
    if (!environment.xdgDataHome.empty() && environment.xdgDataHome.front() == '/')
        return WithSlash(environment.xdgDataHome) + "vimlo/";
    return WithSlash(environment.home.empty() ? std::string("/") : environment.home) + ".local/share/vimlo/";
}

bool FolderIsWritable(const std::string& folder)
{
    std::string name = WithSlash(folder) + ".vimlo-write-test-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

bool MakeFolder(const std::string& folder, std::string* error)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (IsFolder(folder))
        return true;
    if (error != nullptr)
        *error = failure ? failure.message() : std::strerror(ENOTDIR);
    return false;
}

ProgramFolders FindProgramFolders(const std::string& executableFolder, const std::string& dataOption,
                                  const FolderEnvironment& environment)
{
    ProgramFolders folders;
    folders.program = WithSlash(executableFolder);
    folders.shipped = folders.program;
    folders.modules = folders.program;
    // A folder with everything beside the executable is a program folder; an
    // installed copy finds its files in the install layout. With neither, the
    // program folder stays the place to look, and what is missing is reported
    // there as always.
    bool installed = false;
    if (!HoldsShippedFiles(folders.program))
    {
        const std::string shipped = Below(folders.program, VIMLO_SHIPPED_FROM_PROGRAM);
        if (HoldsShippedFiles(shipped))
        {
            installed = true;
            folders.shipped = shipped;
            folders.modules = Below(folders.program, VIMLO_MODULES_FROM_PROGRAM);
        }
    }
    if (!dataOption.empty())
        folders.data = WithSlash(dataOption);
    else if (!installed && FolderIsWritable(folders.program))
        folders.data = folders.program;
    else
        folders.data = UserDataFolder(environment);
    folders.separate = folders.data != folders.program;
    return folders;
}

const ProgramFolders& RunFolders()
{
    return g_runFolders;
}

void SetRunFolders(ProgramFolders folders)
{
    g_runFolders = std::move(folders);
}

} // namespace platform
