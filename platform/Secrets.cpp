#include "platform/Secrets.h"

#include "platform/ConfigFolder.h"

#include "platform/FileIo.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// A control character first, so that no password a person types can look sealed.
constexpr std::string_view kMarker = "\x01vimlo-sealed-1:";
constexpr int kBase64Variant = sodium_base64_VARIANT_ORIGINAL;

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

std::mutex keyMutex;

void InitSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw SecretError("The encryption library could not be started");
}

std::string KeyFolder()
{
    std::string folder = ConfigFolder();
    if (folder.empty())
        throw SecretError("There is no home folder to keep the password key in");
    return folder;
}

void MakeFolder(const std::string& path, mode_t mode)
{
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        throw SecretError("Cannot make the folder \"" + PathInMessage(path) + "\": " + std::strerror(errno));
}

bool ReadKey(const std::string& path, Key& key)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return false;
        throw SecretError("Cannot read the password key \"" + PathInMessage(path) +
                          "\": " + std::strerror(errno));
    }
    struct stat st
    {
    };
    const bool ownedByUs = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    if (ownedByUs && (st.st_mode & 077) != 0)
        ::fchmod(fd, 0600); // nobody else may read it
    const ssize_t n = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (!ownedByUs || n != static_cast<ssize_t>(key.size()) || st.st_size != static_cast<off_t>(key.size()))
        throw SecretError("The password key \"" + PathInMessage(path) +
                          "\" is damaged or belongs to another user");
    return true;
}

// The user's key; made first when there is none and `make` is set.
std::optional<Key> LoadKey(bool make)
{
    InitSodium();
    std::lock_guard lock(keyMutex);
    const std::string path = SecretKeyPath();
    Key key{};
    if (ReadKey(path, key))
        return key;
    if (!make)
        return std::nullopt;

    const std::string folder = KeyFolder();
    MakeFolder(folder.substr(0, folder.rfind('/')), 0700);
    MakeFolder(folder, 0700);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        if (errno == EEXIST && ReadKey(path, key))
            return key;
        throw SecretError("Cannot make the password key \"" + PathInMessage(path) +
                          "\": " + std::strerror(errno));
    }
    randombytes_buf(key.data(), key.size());
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced)
    {
        ::unlink(path.c_str());
        throw SecretError("Cannot write the password key \"" + PathInMessage(path) + "\"");
    }
    return key;
}

} // namespace

std::string SecretKeyPath()
{
    return KeyFolder() + "/secret.key";
}

bool IsSealedSecret(std::string_view stored)
{
    return stored.substr(0, kMarker.size()) == kMarker;
}

std::string SealSecret(std::string_view clear)
{
    const Key key = *LoadKey(true);
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), nonce,
                          key.data());

    std::string text(sodium_base64_ENCODED_LEN(box.size(), kBase64Variant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(box.data()),
                      box.size(), kBase64Variant);
    text.resize(std::strlen(text.c_str()));
    return std::string(kMarker) + text;
}

std::optional<std::string> OpenSealedSecret(std::string_view sealed)
{
    if (!IsSealedSecret(sealed))
        return std::nullopt;
    const std::string_view text = sealed.substr(kMarker.size());
    std::string box(text.size(), '\0');
    std::size_t boxLength = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), text.data(), text.size(),
                          nullptr, &boxLength, nullptr, kBase64Variant) != 0 ||
        boxLength < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;

    std::optional<Key> key;
    try
    {
        key = LoadKey(false);
    }
    catch (const SecretError&)
    {
    }
    if (!key)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
    const std::size_t cipherLength = boxLength - crypto_secretbox_NONCEBYTES;
    std::string clear(cipherLength - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, cipherLength, nonce,
                                   key->data()) != 0)
        return std::nullopt;
    return clear;
}

} // namespace platform
