#include "platform/settings/AdultPin.h"

#include "platform/FileIo.h"
#include "platform/Secrets.h"
#include "platform/settings/SchoolSettings.h"
#include "platform/settings/SettingsFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

void InitSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw SecretError("The encryption library could not be started");
}

[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error)
{
    throw FileError(std::string(what) + " \"" + PathInMessage(path) + "\": " + std::strerror(error));
}

// Makes the folders of `path` that are missing, for the user alone.
void MakeFoldersFor(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowFileError("Cannot make the folder", folder, errno);
    }
}

// The hash in the file, or an empty string when there is none to read.
std::string ReadHash(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    // A hash and its line end; anything longer is not one.
    std::array<char, crypto_pwhash_STRBYTES + 2> text{};
    std::size_t size = 0;
    for (;;)
    {
        const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
        if (size == text.size())
            break;
    }
    ::close(fd);
    std::string hash(text.data(), size);
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    if (hash.size() >= crypto_pwhash_STRBYTES || hash.find('\0') != std::string::npos)
        return {};
    return hash;
}

} // namespace

bool IsValidPin(std::string_view pin)
{
    return pin.size() >= kMinPinLength && pin.size() <= kMaxPinLength &&
           std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string AdultPinPath()
{
    return SettingsPath("adult-pin");
}

std::string AdultPinReadPath()
{
    return SettingsReadPath("adult-pin", SchoolSetting::Pin);
}

bool CAdultPin::IsSet() const
{
    struct stat st
    {
    };
    if (::lstat(m_path.c_str(), &st) == 0)
        return true;
    // A file that might be there but cannot be seen still locks.
    return errno != ENOENT && errno != ENOTDIR;
}

bool CAdultPin::Matches(std::string_view pin) const
{
    if (!IsValidPin(pin))
        return false;
    const std::string hash = ReadHash(m_path);
    if (hash.empty())
        return false;
    InitSodium();
    return crypto_pwhash_str_verify(hash.c_str(), pin.data(), pin.size()) == 0;
}

void CAdultPin::Set(std::string_view pin) const
{
    if (!IsValidPin(pin))
        throw SecretError("A PIN is 4 to 8 digits");
    InitSodium();
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str(hash.data(), pin.data(), pin.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw SecretError("There was not enough memory to protect the PIN");
    const std::string line = std::string(hash.data()) + "\n";
    MakeFoldersFor(m_path);
    AtomicFileWriter writer(m_path);
    writer.SetMode(0600);
    writer.Write(line.data(), line.size());
    writer.Commit();
}

bool CAdultPin::Remove() const
{
    if (::unlink(m_path.c_str()) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    ThrowFileError("Cannot remove", m_path, errno);
}

} // namespace platform
