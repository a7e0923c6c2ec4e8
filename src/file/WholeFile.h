// Reading the rest of an open file into memory, bounded by what the file really holds.
#pragma once

#include <cstdint>

namespace velmora {

class CFile;
class CMemory;

// Reads from the current position to the end of the file, at most `limit` bytes; true on failure or when the file
// claims more than `limit`. The buffer grows with the bytes really read, so a size the file only claims (an archive
// entry larger than its archive) allocates nothing.
[[nodiscard]] bool ReadToEnd(CFile& file, CMemory& out, std::int64_t limit);

} // namespace velmora
