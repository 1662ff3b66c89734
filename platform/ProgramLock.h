#pragma once
// One copy of the program per program folder. Two copies on the same stores
// would each save over what the other changed, so a copy holds an exclusive
// lock on "vimlo.lock" in the folder for as long as it runs. The system drops
// the lock when the process ends in any way, so a crash leaves none behind.

#include <string>

namespace platform
{

class CProgramLock
{
  public:
    enum class State
    {
        Held,          // this process holds the lock
        HeldByAnother, // another process holds it: a copy already runs here
        Unavailable,   // the lock file cannot be opened (a read-only folder)
        Absent         // no lock file and none was to be made: no copy runs here
    };
    enum class Missing
    {
        Create, // the program makes the file when it is not there
        Leave   // tools that look at a folder do not leave a file behind
    };

    // Tries once, without waiting. `folder` is the folder's path as the system
    // spells it (bytes), with or without a trailing "/".
    explicit CProgramLock(const std::string& folder, Missing missing = Missing::Create);
    ~CProgramLock();
    CProgramLock(const CProgramLock&) = delete;
    CProgramLock& operator=(const CProgramLock&) = delete;

    State GetState() const { return m_state; }

    static constexpr const char* kFileName = "vimlo.lock";

  private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace platform
