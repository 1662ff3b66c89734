#include "platform/ProgramLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform
{

CProgramLock::CProgramLock(const std::string& folder, Missing missing)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += kFileName;
    // Read-only is enough for flock, and lets another user of a shared folder
    // take the lock on the file the first one made. Close-on-exec: a program
    // started from here must not keep the lock after this process has ended.
    do
    {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (missing == Missing::Create ? O_CREAT : 0), 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
    {
        m_state = errno == ENOENT && missing == Missing::Leave ? State::Absent : State::Unavailable;
        return;
    }
    int result = 0;
    do
    {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
    {
        m_state = State::Held;
        return;
    }
    m_state = errno == EWOULDBLOCK ? State::HeldByAnother : State::Unavailable;
    ::close(m_fd);
    m_fd = -1;
}

CProgramLock::~CProgramLock()
{
    // Closing releases the lock; the file stays, empty, for the next start.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
