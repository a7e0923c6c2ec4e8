// Whole-file reading for the font sources: game files through the engine's file layer, installed fonts from
// the operating system.
#pragma once

#include <string>

#include "file/Memory.h"

namespace velmora {

// A game file by engine name (loose files and archives); true on failure.
[[nodiscard]] bool ReadFontFile(const std::string& name, CMemory& out);
// A file of the operating system by path (installed fonts live outside the game's files); true on failure.
[[nodiscard]] bool ReadSystemFile(const std::string& path, CMemory& out);

} // namespace velmora
