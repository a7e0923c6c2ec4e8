// Graphics devices as the kernel lists them: DRM nodes, and the nodes of NVIDIA's own driver.
#include "platform/GpuDevice.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace velmora {

namespace {

bool HasEntryStartingWith(const char* folder, std::initializer_list<std::string_view> prefixes) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        for (const std::string_view prefix : prefixes)
            if (name.starts_with(prefix))
                return true;
    }
    return false;
}

} // namespace

bool MayHaveGpu() {
#if defined(__linux__)
    return HasEntryStartingWith("/dev/dri", {"renderD", "card"}) || HasEntryStartingWith("/dev", {"nvidia"});
#else
    return true;
#endif
}

} // namespace velmora
