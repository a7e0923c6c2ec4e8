// libFuzzer target: any bytes as a save file of any kind (container, zlib, key table, record), and the same bytes
// packed as the stream of a well-formed container of each kind, so the record readers are reached behind zlib too.
#include "save/SaveContainer.h"
#include "save/SaveDump.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    std::string json;
    CSaveError error;
    (void)DumpSaveFile(data, size, json, error);
    const CMemory stream = CMemory::FromBytes(data, size);
    for (const ESaveKind kind : {kSaveGame, kSaveGlobal, kSaveSystem}) {
        std::vector<std::uint8_t> file;
        if (!EncodeSaveFile(kind, stream, file))
            (void)DumpSaveFile(file.data(), file.size(), json, error);
    }
    return 0;
}
