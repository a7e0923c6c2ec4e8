// Reading the rest of an open file into memory, bounded by what the file really holds.
#pragma once

#include <cstdint>

namespace velmora {

class CFile;
class CMemory;

// Reads from the current position to the end of the file, at most `limit` bytes; true on failure or when the file
// claims more than `limit`. The size allocated is one the disk backs: mounting drops an archive entry that reaches
// past its archive, so no entry claims bytes that are not there; a read that still comes up short is a failure.
[[nodiscard]] bool ReadToEnd(CFile& file, CMemory& out, std::int64_t limit);

} // namespace velmora
