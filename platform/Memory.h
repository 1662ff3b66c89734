#pragma once
// Hints to the system about how memory is about to be used.

#include <cstddef>

namespace platform
{

// Makes the pages of a newly reserved buffer present in one call, so that
// filling it does not stop at every page for the system to supply one: a
// large message received into the buffer arrives noticeably faster. Small
// buffers, and systems without the call, are left alone.
void PrefaultForWriting(void* data, std::size_t size);

} // namespace platform
