// Files that scripts write below the save-data folder (saved layer images, thumbnails).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// Writes `bytes` to `file` (process character code, "\" or "/" as separators) relative to the save-data folder
// (`SaveDataPath`, the current directory when unset), creating the missing folders of the path. Absolute names and
// names that climb out with ".." are refused. True on failure.
[[nodiscard]] bool WriteSaveDataFile(const std::string& file, const std::vector<std::uint8_t>& bytes);

} // namespace velmora
