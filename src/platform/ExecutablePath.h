// Where the running executable lies.
#pragma once

#include <string>

namespace velmora {

// The running executable's full path ("/proc/self/exe" resolved); empty when the system does not say.
std::string ExecutablePath();

} // namespace velmora
