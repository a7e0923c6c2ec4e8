// Companion names of intro parts.
#include "sound/LoopPart.h"

#include "file/CharCode.h"

#include <algorithm>

namespace velmora {

std::optional<std::string> LoopPartName(const std::string& name, int charCode) {
    // Scanned by character, so a trail byte of a Shift_JIS character is never taken for a separator or "_".
    const std::size_t slash = FindLastSingleByte(name, '/', charCode);
    const std::size_t backslash = FindLastSingleByte(name, '\\', charCode);
    std::size_t fileStart = 0;
    if (slash != std::string::npos || backslash != std::string::npos)
        fileStart = 1 + (slash == std::string::npos       ? backslash
                         : backslash == std::string::npos ? slash
                                                          : std::max(slash, backslash));
    const std::string file = name.substr(fileStart);
    const std::size_t dot = FindLastSingleByte(file, '.', charCode);
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    if (stem.size() < 2 || stem.back() != 'a' || FindLastSingleByte(stem, '_', charCode) != stem.size() - 2)
        return std::nullopt;
    return name.substr(0, fileStart) + stem.substr(0, stem.size() - 2) + "_b." + extension;
}

} // namespace velmora
