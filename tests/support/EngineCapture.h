// What engine-level tests share: files served from memory to the screen, and the engine's log lines collected.
#pragma once

#include "render/ImageLoaders.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmora {
class CVelmora;
}

namespace velmora::test {

using CMemoryFiles = std::map<std::string, std::vector<std::uint8_t>>;

// A file reader for the screen that serves `files`, which must outlive it; other names do not open.
CImageLoaders::CFileReader MemoryFileReader(const CMemoryFiles& files);

// The engine's log lines up to `level` go into `lines` (which must outlive the engine) instead of the console.
void CaptureLog(CVelmora& engine, std::vector<std::string>& lines, int level = 1);

} // namespace velmora::test
