// One Lua state and the limits every call from the engine runs under: a memory ceiling, an instruction budget and a
// time budget, so a runaway script ends in a Lua error instead of hanging or exhausting the engine.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct lua_State;
struct lua_Debug;

namespace velmora {

class CLuaState {
public:
    struct CLimits {
        // Bytes the state may hold; 0 = no ceiling.
        std::size_t memoryBytes = std::size_t{1} << 30;
        // Virtual-machine instructions one call from the engine may run, nested calls included; 0 = no budget.
        // A billion is several seconds of work, far beyond anything a frame or a script load needs.
        std::uint64_t instructions = 1'000'000'000;
        // Milliseconds one call from the engine may take; 0 = no limit. It catches loops whose time goes into C
        // functions, which the instruction count does not see. It is checked between instructions, so a single
        // long C call (a pathological pattern match) still runs to its end.
        std::uint32_t milliseconds = 10'000;
    };
    using CWork = std::function<void(lua_State* L)>;

    explicit CLuaState(const CLimits& limits);
    ~CLuaState();
    CLuaState(const CLuaState&) = delete;
    CLuaState& operator=(const CLuaState&) = delete;

    // False when the state could not be created (no memory under the ceiling).
    bool IsOpen() const { return m_state != nullptr; }
    // Runs work as a protected call on the main thread; a Lua error, a memory error or an exhausted budget comes
    // back as true with its text. Calls nest; the budget starts afresh only for the outermost one.
    [[nodiscard]] bool Protect(const CWork& work, std::string& outError);

    std::size_t MemoryUsed() const { return m_bytes; }
    const CLimits& Limits() const { return m_limits; }

    // The text of the error value at idx, without running Lua code or allocating in the state.
    static std::string ErrorText(lua_State* L, int idx);

private:
    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void CountHook(lua_State* L, lua_Debug* ar);
    static int Panic(lua_State* L);
    static int RunWork(lua_State* L);
    static int Collect(lua_State* L);

    CLimits m_limits;
    std::size_t m_bytes = 0;
    std::uint64_t m_instructions = 0;
    std::chrono::steady_clock::time_point m_deadline;
    int m_depth = 0;
    bool m_collecting = false;
    lua_State* m_state = nullptr;
};

} // namespace velmora
