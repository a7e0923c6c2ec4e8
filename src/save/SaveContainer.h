// The "BOW" container shared by every save file: magic, kind, version, stored stream length and the zlib stream of
// the serializer buffer (versions 1000 and 1001 hold the stream uncompressed after the version).
#pragma once

#include "file/Memory.h"
#include "save/SaveKind.h"
#include "save/SaveProblem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

struct CSaveContainer {
    ESaveKind kind = kSaveGame;
    std::int32_t version = 0;
    std::size_t fileSize = 0;
    // The length stored before a compressed stream; -1 for the uncompressed versions.
    std::int64_t storedLength = -1;
    std::size_t compressedSize = 0;
    CMemory stream;
    // The serializer mode the stream is read in (legacy for version 1000).
    int mode = 0;
};

// Checks and unpacks a whole file; nothing is allocated for a length before it is checked against the bytes there
// are. True on failure, with the reason.
[[nodiscard]] bool DecodeSaveFile(const std::uint8_t* data, std::size_t size, CSaveContainer& out,
                                  CSaveError& outError);

// The file bytes of a finished serializer buffer in the current version. True on failure (a stream too long for
// the format, or zlib failing).
[[nodiscard]] bool EncodeSaveFile(ESaveKind kind, const CMemory& stream, std::vector<std::uint8_t>& outBytes);

} // namespace velmora
