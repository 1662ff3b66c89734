#include "platform/Memory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform
{

namespace
{
// Below this the page faults cost less than the call.
constexpr std::size_t kWorthPrefaulting = 256 * 1024;
} // namespace

void PrefaultForWriting(void* data, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    if (size < kWorthPrefaulting)
        return;
    // Only whole pages inside the buffer: the bytes around it are not ours.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    // Failing (an older kernel, no memory to spare now) only means the pages
    // come one by one as the buffer fills.
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace platform
