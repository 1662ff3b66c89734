#pragma once
// The adult's PIN, which keeps a child out of the program's set-up and from
// quitting. It belongs to the machine's user, not to the stores, so it lives
// in a small file in the user's configuration folder ($XDG_CONFIG_HOME, or
// ~/.config, then vimlo/adult-pin), readable by that user alone.
//
// The file holds one line: the PIN hashed with a fresh salt by libsodium's
// password hashing (crypto_pwhash_str, Argon2id at the interactive limits),
// never the PIN itself. No file means no PIN. A file that is there but cannot
// be read, or holds no hash, still locks: no PIN matches it, and the machine's
// user removes it with `vimlo --reset-pin`.

#include <string>
#include <string_view>

namespace platform
{

// A PIN is 4 to 8 digits.
inline constexpr std::size_t kMinPinLength = 4;
inline constexpr std::size_t kMaxPinLength = 8;
bool IsValidPin(std::string_view pin);

// "vimlo/adult-pin" in the user's configuration folder. Throws SecretError
// when the user has no home folder.
std::string AdultPinPath();
// The file the setting is read from: the school's when it locked the setting
// or the user has none of his or her own (platform/settings/SchoolSettings.h).
std::string AdultPinReadPath();

class CAdultPin
{
  public:
    explicit CAdultPin(std::string path) : m_path(std::move(path)) {}

    const std::string& Path() const { return m_path; }

    // Whether a PIN is set (the file is there).
    bool IsSet() const;
    // Whether `pin` is the PIN that is set; false when none is set.
    bool Matches(std::string_view pin) const;
    // Sets `pin` (a valid one) in place of any earlier PIN, the folder made
    // first when needed. Throws FileError or SecretError on failure.
    void Set(std::string_view pin) const;
    // Removes the PIN; false when none was set. Throws FileError when the
    // file is there but cannot be removed.
    bool Remove() const;

  private:
    std::string m_path;
};

} // namespace platform
