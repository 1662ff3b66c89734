#pragma once
// Files as the stores use them: read a file in pieces, replace a file safely,
// put a damaged file aside, and list a folder. Paths are in the file system's
// own encoding (UTF-8), never in the Windows-1252 of the stored texts.

#include "platform/PrivateFiles.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform
{

// A path as a message names it: messages are Windows-1252 text like every
// text the program shows, paths are not (a character the code page lacks
// shows as '?').
std::string PathInMessage(const std::string& path);

// A file that cannot be opened, read, written or renamed. The message names the
// file and gives the system's reason.
class FileError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Reads a file from the start. Opening creates the file empty, readable by
// its owner alone, if it is missing.
class FileReader
{
  public:
    enum class Missing
    {
        Create,
        Fail
    };
    explicit FileReader(const std::string& path, Missing missing = Missing::Create);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    std::uint64_t Size() const { return m_size; }
    // Reads up to `capacity` bytes; returns 0 at the end of the file.
    std::size_t ReadSome(char* buffer, std::size_t capacity);

  private:
    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// Writes a new version of a file beside it and puts it in place only when all of
// it is on disk, so that a crash or a full disk never leaves a half-written file.
class AtomicFileWriter
{
  public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter(); // discards the new version unless Commit() ran
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(const char* data, std::size_t size);
    // Gives the new version these permissions instead of kPrivateFileMode
    // (platform/PrivateFiles.h); the old file's are never kept.
    void SetMode(unsigned mode) { m_mode = mode; }
    // Flushes to disk and renames the new version over the old file.
    void Commit();

  private:
    std::string m_path;
    std::string m_tempPath;
    int m_fd = -1;
    unsigned m_mode = kPrivateFileMode;
};

// For tests: makes every later save fail at one step, as a full disk or a
// failing device would, until set back to None.
enum class SaveStep
{
    None,
    Write,
    Sync,
    Rename
};
void FailSavesAt(SaveStep step);

// For tests: `hook` is called right after every rename that puts a saved file
// in place, with its path, so that a test can end the process there as a
// crash would (nullptr: nothing is called).
void CallAfterEveryRename(void (*hook)(const char* path));

// Removes what saves of `path` that were killed half-way left beside it: the
// files "<name>.tmp-XXXXXX" that AtomicFileWriter makes, and nothing else.
void RemoveLeftoverTemporaryFiles(const std::string& path);

// Renames a damaged file to "<path>.damaged" (or "<path>.damaged-2", ...) so
// that nothing saves over it. Returns the new name.
std::string SetAsideFile(const std::string& path);

// The names of the plain, visible files in `folder` whose names end with
// `suffix` (compared without regard to ASCII case), sorted by name.
struct FolderListing
{
    enum class Status
    {
        Ok,
        NotFound,
        ReadError
    };
    Status status = Status::Ok;
    std::vector<std::string> names;
};
FolderListing ListFiles(const std::string& folder, const std::string& suffix);

// True when `path` names a plain file (following links).
bool IsPlainFile(const std::string& path);

// True when `relative` names a plain file below `folder` that is reached
// without following a link: neither the file nor a folder on the way is one.
bool IsPlainFileBelow(const std::string& folder, const std::string& relative);

} // namespace platform
