// A save file of any kind explained as one JSON object: kind, version, sizes, and every member of its record under
// its key, decoded as far as its type is known (other members only with their size in bytes).
#pragma once

#include "save/SaveProblem.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// Strings are written as UTF-8: as they are when they are UTF-8, converted when they read as Shift_JIS, and
// otherwise with each byte above 0x7F written as \u00XX. True on failure (a damaged file) with the problem.
[[nodiscard]] bool DumpSaveFile(const std::uint8_t* data, std::size_t size, std::string& outJson, CSaveError& outError);

} // namespace velmora
