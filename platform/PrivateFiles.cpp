#include "platform/PrivateFiles.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

std::atomic<bool> g_failModeChanges{false};

// Folders are not followed deeper than this: the data folder holds one level
// of pictures, and a loop of bind mounts must not walk for ever.
constexpr int kDeepestFolder = 16;

constexpr std::string_view kPicturesFolder = "Pictures";
constexpr std::string_view kStoreMark = ".vimlo";

// A file the program writes beside its own files in a program folder:
// "emails.vimlo", "emails.vimlo.mime", "userlist.vimlo.damaged" and the like.
bool IsDataFile(std::string_view name)
{
    const auto mark = name.find(kStoreMark);
    if (mark == std::string_view::npos || mark == 0)
        return false;
    const auto after = mark + kStoreMark.size();
    return after == name.size() || name[after] == '.';
}

class Tightener
{
  public:
    explicit Tightener(PrivacyResult& result) : m_result(result) {}

    // Narrows the entry `name` in the open folder `dir`, named `path` in messages.
    void Entry(int dir, const char* name, const std::string& path, bool wholeFolder, int depth)
    {
        struct stat st
        {
        };
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
            return;
        if (S_ISREG(st.st_mode))
            Narrow(dir, name, path, st.st_mode, kPrivateFileMode);
        else if (S_ISDIR(st.st_mode))
        {
            Narrow(dir, name, path, st.st_mode, kPrivateFolderMode);
            if (wholeFolder && depth < kDeepestFolder)
                Folder(dir, name, path, depth + 1);
        }
    }

    // Walks the folder `name` in `dir`: every entry below it is the family's.
    void Folder(int dir, const char* name, const std::string& path, int depth)
    {
        const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        DIR* listing = ::fdopendir(fd);
        if (listing == nullptr)
        {
            ::close(fd);
            return;
        }
        while (const dirent* entry = ::readdir(listing))
        {
            const std::string_view child = entry->d_name;
            if (child == "." || child == "..")
                continue;
            Entry(fd, entry->d_name, path + "/" + entry->d_name, true, depth);
        }
        ::closedir(listing);
    }

  private:
    void Narrow(int dir, const char* name, const std::string& path, mode_t mode, unsigned wanted)
    {
        if ((mode & 07777) == wanted)
            return;
        bool refused = true;
        if (g_failModeChanges.load())
            errno = EPERM;
        else
            refused = ::fchmodat(dir, name, static_cast<mode_t>(wanted), 0) != 0;
        if (!refused)
        {
            ++m_result.changed;
            return;
        }
        if (m_result.failed++ == 0)
            m_result.error = path + ": " + std::strerror(errno);
    }

    PrivacyResult& m_result;
};

} // namespace

PrivacyResult MakeFolderPrivate(const std::string& folder, PrivateScope scope)
{
    PrivacyResult result;
    Tightener tightener(result);
    const std::string path =
        folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    if (scope == PrivateScope::WholeFolder)
    {
        tightener.Entry(AT_FDCWD, path.c_str(), path, true, 0);
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return result;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr)
    {
        ::close(fd);
        return result;
    }
    while (const dirent* entry = ::readdir(listing))
    {
        const std::string_view name = entry->d_name;
        if (name == kPicturesFolder)
            tightener.Entry(fd, entry->d_name, path + "/" + entry->d_name, true, 0);
        else if (IsDataFile(name))
            tightener.Entry(fd, entry->d_name, path + "/" + entry->d_name, false, 0);
    }
    ::closedir(listing);
    return result;
}

void FailModeChanges(bool fail)
{
    g_failModeChanges = fail;
}

} // namespace platform
