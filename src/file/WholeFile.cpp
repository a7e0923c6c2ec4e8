// Reading the rest of an open file into memory, bounded by what the file really holds.
#include "file/WholeFile.h"

#include "file/File.h"
#include "file/Memory.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmora {

bool ReadToEnd(CFile& file, CMemory& out, std::int64_t limit) {
    const std::int64_t claimed = file.Size();
    const std::int64_t here = file.Tell();
    if (claimed < 0 || here < 0 || claimed < here || claimed - here > limit)
        return true;
    const auto wanted = static_cast<std::size_t>(claimed - here);
    constexpr std::size_t kFirstChunk = std::size_t(1) << 20;
    std::size_t capacity = std::min(wanted, kFirstChunk);
    // Not zero-filled (a font file is megabytes that would be touched twice): bytes are handed out only once read.
    auto buffer = std::make_shared_for_overwrite<std::uint8_t[]>(capacity);
    std::size_t got = 0;
    while (got < wanted) {
        if (got == capacity) {
            const std::size_t grown = std::min(wanted, capacity * 2);
            auto larger = std::make_shared_for_overwrite<std::uint8_t[]>(grown);
            std::memcpy(larger.get(), buffer.get(), got);
            buffer = std::move(larger);
            capacity = grown;
        }
        const std::size_t read = file.Read(buffer.get() + got, capacity - got);
        if (read == 0)
            return true;
        got += read;
    }
    out = CMemory(std::move(buffer), 0, got);
    return false;
}

} // namespace velmora
