// The engine's file: pack-file name resolution plus named path aliases (":alias\rest").
#pragma once

#include "file/Memory.h"
#include "file/PackFile.h"

#include <cstdint>
#include <string>

namespace velmora {

class CVelmoraPackFile : public CPackFile {
public:
    std::shared_ptr<CFile> Clone(bool copyState) const override;
    // ":alias\rest" or ":alias/rest" opens the alias's folder followed by "\rest"; an unknown or empty alias fails.
    [[nodiscard]] bool Open(const std::string& name) override;

    // A non-empty path sets the alias, an empty one removes it.
    static void SetAlias(const std::string& alias, const std::string& path);
    static void ClearAliases();
};

// No file the engine reads whole (scripts, settings, fonts, pages) comes near this; a larger one is refused.
inline constexpr std::int64_t kMaxWholeFileBytes = std::int64_t(1) << 30;

// Reads a whole file through the engine's file layer; true on failure or when it is larger than `limit`.
[[nodiscard]] bool ReadWholeFile(const std::string& name, CMemory& out, std::int64_t limit = kMaxWholeFileBytes);

} // namespace velmora
