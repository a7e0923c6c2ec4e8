// Asking the operating system for the pages of a fresh memory block at once.
#pragma once

#include <cstddef>

namespace velmora {

// Maps every whole page of [data, data + bytes) for writing in one request rather than one page fault at a time.
// Only for a block the caller is about to fill: the pages count as used memory from then on. A hint, without effect
// where the system cannot do it.
void PrefaultForWriting(void* data, std::size_t bytes);

} // namespace velmora
