// Ignores, for the LeakSanitizer, what the system's display libraries keep for the life of the process.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace velmora::test {

// SDL loads X11, D-Bus and GL driver libraries that keep caches until exit and are partly unloaded by then, so
// their blocks cannot even be named in a suppression list. Allocations made while this object lives are not
// reported; the engine's own code is checked for leaks by the headless tests.
class CSystemLibraryLeaks {
public:
    CSystemLibraryLeaks() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~CSystemLibraryLeaks() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    CSystemLibraryLeaks(const CSystemLibraryLeaks&) = delete;
    CSystemLibraryLeaks& operator=(const CSystemLibraryLeaks&) = delete;
};

} // namespace velmora::test
