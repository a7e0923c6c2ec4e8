// What the debug server reads from and asks of the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct CDebugPosition {
    std::string script;
    int line = 0;
};

struct CDebugSurface {
    std::string file;
    std::uint64_t bytes = 0;
};

struct CDebugMemory {
    std::vector<CDebugSurface> inUse;
    std::vector<CDebugSurface> cached;
    std::uint64_t glyphBytes = 0; // the glyph atlases' byte counter
};

struct CDebugLayer {
    std::string name;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<CDebugLayer> children;
};

// Every text is in the game's character code.
class IDebugHost {
public:
    virtual ~IDebugHost() = default;
    // Every variable in its string form, in name order.
    virtual std::vector<std::pair<std::string, std::string>> Variables() = 0;
    // One variable in its string form; empty when there is no such variable.
    virtual std::optional<std::string> Variable(const std::string& name) = 0;
    // The current position first, then the call stack from the most recent entry to the oldest.
    virtual std::vector<CDebugPosition> Trace() = 0;
    virtual CDebugMemory Memory() = 0;
    // The layer tree from its root.
    virtual CDebugLayer Layers() = 0;
    // Writes the glyph cache files with this path prefix.
    virtual void SaveFontCache(const std::string& prefix) = 0;
    // Runs `chunk` as Lua; when that succeeds and `function` is given, clears the Lua host's text slot and calls
    // that function. Answers the text slot afterwards (an error message, the text set for the answer, or empty).
    virtual std::string RunLua(const std::string& chunk, const std::string* function) = 0;
};

} // namespace velmora
