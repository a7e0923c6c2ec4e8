// Reading the rest of an open file into memory, bounded by what the file really holds.
#include "file/WholeFile.h"

#include "file/File.h"
#include "file/Memory.h"

#include <memory>

namespace velmora {

bool ReadToEnd(CFile& file, CMemory& out, std::int64_t limit) {
    const std::int64_t claimed = file.Size();
    const std::int64_t here = file.Tell();
    if (claimed < 0 || here < 0 || claimed < here || claimed - here > limit)
        return true;
    const auto wanted = static_cast<std::size_t>(claimed - here);
    // The size is what the disk holds: a file's own size, or an archive entry that mounting kept only because it
    // lies inside the archive. So the block is allocated once, at its full size, and filled without copies; it is
    // not zero-filled either (a font file is megabytes that would be touched twice), as bytes are handed out only
    // once read.
    auto buffer = std::make_shared_for_overwrite<std::uint8_t[]>(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const std::size_t read = file.Read(buffer.get() + got, wanted - got);
        if (read == 0)
            return true;
        got += read;
    }
    out = CMemory(std::move(buffer), 0, got);
    return false;
}

} // namespace velmora
