// The report shown when the boot script cannot be loaded.
#pragma once

#include <functional>
#include <string>

namespace velmora {

struct CBootState {
    std::string mainArchive;
    std::string gameDataPath;
    std::string saveDataPath;
    std::string boot;
};

// `canOpen` tells whether a path opens as a plain file (the archive and its patches "%s.%03d", 0..999).
std::string BuildBootFailureReport(const CBootState& state, const std::function<bool(const std::string&)>& canOpen);

} // namespace velmora
