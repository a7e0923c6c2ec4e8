// Prefaulting through madvise: each page fault costs an exception, and on some virtual machines a trip through the
// hypervisor, which makes filling a large fresh block cost several times the writing itself.
#include "platform/MemoryPrefault.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace velmora {

void PrefaultForWriting(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = [] {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? std::uintptr_t(size) : std::uintptr_t(4096);
    }();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    // Older kernels refuse the request (EINVAL); the pages then come one fault at a time as before.
    if (end > begin)
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace velmora
