#include "platform/FileIo.h"

#include "platform/Windows1252.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path, int error)
{
    throw FileError(what + " \"" + PathInMessage(path) + "\": " + std::strerror(error));
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new version of a file is written beside it under this suffix and six
// characters that mkostemp picks.
constexpr const char* kTemporarySuffix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;

std::atomic<SaveStep> g_failingStep{SaveStep::None};
std::atomic<void (*)(const char*)> g_afterRename{nullptr};

// True, with errno set as the system would, when a test made this step fail.
bool Fails(SaveStep step, int error)
{
    if (g_failingStep.load() != step)
        return false;
    errno = error;
    return true;
}

} // namespace

std::string PathInMessage(const std::string& path)
{
    return Utf8ToCp1252(path);
}

FileReader::FileReader(const std::string& path, Missing missing) : m_path(path)
{
    const int flags = O_RDONLY | O_CLOEXEC | (missing == Missing::Create ? O_CREAT : 0);
    do
    {
        m_fd = ::open(path.c_str(), flags, static_cast<mode_t>(kPrivateFileMode));
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        ThrowErrno("Cannot open", path, errno);
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
    {
        const int error = errno;
        ::close(m_fd);
        ThrowErrno("Cannot read the size of", path, error);
    }
    if (S_ISDIR(st.st_mode))
    {
        ::close(m_fd);
        throw FileError("Cannot open \"" + PathInMessage(path) + "\": it is a folder");
    }
    m_size = static_cast<std::uint64_t>(st.st_size);
}

FileReader::~FileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t FileReader::ReadSome(char* buffer, std::size_t capacity)
{
    for (;;)
    {
        const ssize_t n = ::read(m_fd, buffer, capacity);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            ThrowErrno("Cannot read", m_path, errno);
    }
}

AtomicFileWriter::AtomicFileWriter(const std::string& path)
    : m_path(path), m_tempPath(path + kTemporarySuffix + std::string(kTemporaryRandomLength, 'X'))
{
    m_fd = ::mkostemp(m_tempPath.data(), O_CLOEXEC);
    if (m_fd < 0)
        ThrowErrno("Cannot write", path, errno);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        ::unlink(m_tempPath.c_str());
    }
}

void AtomicFileWriter::Write(const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t n = Fails(SaveStep::Write, ENOSPC) ? -1 : ::write(m_fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            ThrowErrno("Cannot write", m_path, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::Commit()
{
    // The family's files are theirs alone, whatever mode the old version had.
    const mode_t mode = static_cast<mode_t>(m_mode);
    if (::fchmod(m_fd, mode) != 0 || Fails(SaveStep::Sync, EIO) || ::fsync(m_fd) != 0)
        ThrowErrno("Cannot write", m_path, errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || Fails(SaveStep::Rename, EROFS) ||
        ::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(m_tempPath.c_str());
        ThrowErrno("Cannot write", m_path, error);
    }
    if (void (*hook)(const char*) = g_afterRename.load())
        hook(m_path.c_str());
    // Make the rename itself durable.
    const int dir = ::open(FolderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
}

void FailSavesAt(SaveStep step)
{
    g_failingStep = step;
}

void CallAfterEveryRename(void (*hook)(const char* path))
{
    g_afterRename = hook;
}

void RemoveLeftoverTemporaryFiles(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const auto slash = path.rfind('/');
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporarySuffix;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kTemporaryRandomLength ||
            name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        const std::string full = folder + "/" + name;
        struct stat st
        {
        };
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(full.c_str());
    }
    ::closedir(dir);
}

std::string SetAsideFile(const std::string& path)
{
    std::string target = path + ".damaged";
    struct stat st
    {
    };
    for (int n = 2; ::lstat(target.c_str(), &st) == 0; ++n)
        target = path + ".damaged-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0)
        ThrowErrno("Cannot set aside the damaged file", path, errno);
    return target;
}

FolderListing ListFiles(const std::string& folder, const std::string& suffix)
{
    FolderListing listing;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
    {
        listing.status = FolderListing::Status::NotFound;
        return listing;
    }
    for (;;)
    {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
        {
            if (errno != 0)
                listing.status = FolderListing::Status::ReadError;
            break;
        }
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || name.size() <= suffix.size())
            continue; // hidden files, "." and ".."
        if (::strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0)
            continue;
        // The entry's type usually comes with it; links and file systems that
        // do not tell are asked.
        if (entry->d_type != DT_REG)
        {
            struct stat st
            {
            };
            const std::string full = folder + "/" + name;
            if ((entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) || ::stat(full.c_str(), &st) != 0 ||
                !S_ISREG(st.st_mode))
                continue;
        }
        listing.names.push_back(name);
    }
    ::closedir(dir);
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

bool IsPlainFile(const std::string& path)
{
    struct stat st
    {
    };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsPlainFileBelow(const std::string& folder, const std::string& relative)
{
    if (relative.empty() || relative.front() == '/')
        return false;
    std::string path = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (std::size_t start = 0;;)
    {
        const std::size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        path += part;
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0)
            return false;
        if (slash == std::string::npos)
            return S_ISREG(st.st_mode);
        if (!S_ISDIR(st.st_mode))
            return false;
        path += '/';
        start = slash + 1;
    }
}

} // namespace platform
