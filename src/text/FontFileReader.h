// Whole-file reading for the font sources that keep a game file in memory (rendered fonts, glyph caches).
#pragma once

#include <string>

#include "file/Memory.h"

namespace velmora {

// A game file by engine name (loose files and archives); true on failure.
[[nodiscard]] bool ReadFontFile(const std::string& name, CMemory& out);

} // namespace velmora
