// The version of the running kernel.
#include "platform/SystemVersion.h"

#include <sys/utsname.h>

#include <cstdio>

namespace velmora {

std::string SystemVersion() {
    utsname name{};
    if (uname(&name) != 0)
        return "0.0";
    int major = 0;
    int minor = 0;
    if (std::sscanf(name.release, "%d.%d", &major, &minor) < 1)
        return "0.0";
    return std::to_string(major) + "." + std::to_string(minor);
}

} // namespace velmora
