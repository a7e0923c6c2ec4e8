// The running executable's path from the process's own link.
#include "platform/ExecutablePath.h"

#include <filesystem>

namespace velmora {

std::string ExecutablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

} // namespace velmora
