// What the Lua host asks of the engine, one small interface per service, and the values they exchange.
// The engine's adapters implement them; a service left null makes the methods that need it answer nil.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class IClipboard;
class IClock;

// Tag parameters, ordered by byte-wise comparison of the names as the engine's blocks keep them.
using CLuaParams = std::map<std::string, std::string, std::less<>>;

// A tag block as Lua code sees and builds it. Blocks built by Lua carry a negative line and, while debug mode is on,
// the Lua source they came from, so errors point back into the Lua code.
struct CLuaTagBlock {
    std::string name;
    CLuaParams params;
    std::int32_t line = 0;
    std::string sourceFile;

    friend bool operator==(const CLuaTagBlock&, const CLuaTagBlock&) = default;
};

// The conditions a waiting script position waits for; absent ones are left out of the Lua table.
struct CLuaWaitReason {
    std::optional<std::uint32_t> time; // the time value of a timed wait
    bool text = false;                 // all text shown
    bool pageClear = false;            // page-clear tweens finished
    std::optional<std::string> sound;  // the sound channel waited for
    std::optional<std::string> video;  // the video layer waited for
};

// One entry of the engine's call stack: a caller's position and the blocks queued for it.
struct CLuaStackEntry {
    std::string file;
    std::int32_t index = 0;
    std::vector<CLuaTagBlock> reserved;
};

struct CLuaPoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const CLuaPoint&, const CLuaPoint&) = default;
};

// Window-to-game mapping of the input object: game = (window - offset) * scale.
struct CLuaInputGeometry {
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scale = 1.0;
};

// The engine's log and debug console (backed by CVelmora's log, CEngineLog).
class ILuaLog {
public:
    virtual ~ILuaLog() = default;
    virtual bool IsDebugMode() = 0; // the debug mode is not 0
    virtual int DebugLevel() = 0;
    // Entries of the engine's call stack; debug lines are indented by two spaces for each.
    virtual std::size_t CallDepth() = 0;
    // A finished line (without its line end) straight to the debug console, past the log filter.
    virtual void WriteConsole(const std::string& line) = 0;
    // The engine's message report: log(level, "%s", text), with the engine's gating, indentation and log filter.
    virtual void Report(int level, const std::string& text) = 0;
};

// Script variables (backed by CVelmoraVariables).
class ILuaVariables {
public:
    virtual ~ILuaVariables() = default;
    virtual std::string Value(const std::string& name) = 0;
};

// The engine's file layer: loose files, archives and path aliases (backed by CVelmoraPackFile made by the engine's
// CFileFactory; aliases by CVelmoraPackFile::SetAlias).
class ILuaFiles {
public:
    virtual ~ILuaFiles() = default;
    virtual bool Exists(const std::string& name) = 0;
    // The whole file; true when it cannot be opened.
    [[nodiscard]] virtual bool Read(const std::string& name, std::string& outBytes) = 0;
    // A non-empty path sets the alias, an empty one removes it.
    virtual void SetAlias(const std::string& alias, const std::string& path) = 0;
};

// The engine core: tag dispatch, the script position and its wait state, loaded scripts, the debug skip and the
// random generator (backed by CVelmora).
class ILuaEngine {
public:
    virtual ~ILuaEngine() = default;
    // Dispatches the block at once, not as a replay.
    virtual void ExecuteTag(const CLuaTagBlock& block) = 0;
    // Appends the block to the queue the current position runs before its next script block.
    virtual void EnqueueTag(const CLuaTagBlock& block) = 0;
    virtual std::int32_t Status() = 0;
    // Through the engine's set status, which remembers the previous one.
    virtual void SetStatus(std::int32_t status) = 0;
    virtual CLuaWaitReason WaitReason() = 0;
    // The call-stack entries from the bottom (the callers; the current position is not one of them).
    virtual std::vector<CLuaStackEntry> ScriptStack() = 0;
    virtual void SetScriptPosition(const std::string& file, std::int32_t index) = 0;
    // A block of an already loaded script; true when the file is not loaded or the index lies outside it.
    [[nodiscard]] virtual bool ScriptBlock(const std::string& file, std::int32_t index, CLuaTagBlock& outBlock) = 0;
    // The current script, for debug-skip targets: the line of each block in block order, and a label's block index
    // (-1 when the label or the script does not exist).
    virtual std::vector<std::int32_t> CurrentScriptLines() = 0;
    virtual std::int32_t FindCurrentLabel(const std::string& label) = 0;
    // Stores the debug-skip target block index (0 = none); the engine runs forward to it.
    virtual void SetDebugSkipTarget(std::int32_t index) = 0;
    // The engine's random generator: uniform over 0 … 65535.
    virtual std::int32_t Random() = 0;
};

// Keys, the mouse and touches (backed by CVelmoraInput and CVelmoraTouch).
class ILuaInput {
public:
    enum EKeyQuery : int { kPush, kDown, kDownEdge, kUpEdge, kDecide };

    virtual ~ILuaInput() = default;
    virtual bool KeyState(EKeyQuery query, int key) = 0;
    virtual CLuaPoint MousePoint() = 0; // game coordinates
    virtual int TouchCount() = 0;
    // Current point of every touch by touch id, in window coordinates.
    virtual std::map<std::int32_t, CLuaPoint> Touches() = 0;
    virtual CLuaInputGeometry Geometry() = 0;
    virtual void SetTouchLimit(int limit) = 0;
    virtual void SetFlickSensitivity(int sensitivity) = 0;
    // key -1 sets every entry; status -1 removes the override (CVelmoraInput::SetOverride).
    virtual void OverrideKey(int key, int status) = 0;
};

// Images kept in the surface cache and pre-rendered font caches (backed by CSurfaceManager and the glyph cache).
class ILuaDisplay {
public:
    virtual ~ILuaDisplay() = default;
    virtual void BindSurface(const std::string& name) = 0;
    virtual void UnbindSurface(const std::string& name) = 0;
    virtual void RestoreFontCache(const std::string& prefix) = 0;
};

// Everything the host reaches; none of it is owned.
struct CLuaServices {
    ILuaLog* log = nullptr;
    ILuaVariables* variables = nullptr;
    ILuaFiles* files = nullptr;
    ILuaEngine* engine = nullptr;
    ILuaInput* input = nullptr;
    ILuaDisplay* display = nullptr;
    IClipboard* clipboard = nullptr;
    IClock* clock = nullptr;
};

} // namespace velmora
