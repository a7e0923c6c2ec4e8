// The version of the operating system the engine runs on, as scripts read it (s.windowsversion).
#pragma once

#include <string>

namespace velmora {

// Major and minor version of the running kernel, "major.minor"; "0.0" when it cannot be read.
std::string SystemVersion();

} // namespace velmora
