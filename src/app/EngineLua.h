// The Lua host in the engine: one CLua on adapters over the engine object, its input, its display and the clock,
// and the engine's Lua service over that host (hooks, embedded chunks, calllua, the tag and log filters).
#pragma once

#include "app/LuaDeviceAdapter.h"
#include "app/LuaEngineAdapter.h"
#include "lua/Lua.h"
#include "script/EngineServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

class CVelmora;
class IClipboard;

class CEngineLua : public ILuaService {
public:
    // Becomes the engine's Lua service and its log filter; `now` is the clock of the API's now().
    CEngineLua(CVelmora& engine, IClipboard& clipboard, std::function<std::uint64_t()> now);
    ~CEngineLua() override;
    CEngineLua(const CEngineLua&) = delete;
    CEngineLua& operator=(const CEngineLua&) = delete;

    CLua& Lua() { return *m_lua; }
    // The services made after the host.
    CLuaDeviceAdapter& Devices() { return m_devices; }

    // ILuaService.
    void RunHook(EHook hook) override;
    bool HasHook(EHook hook) const override;
    void ClearHooks() override { m_lua->EventHandlers().Clear(); }
    [[nodiscard]] bool RunChunk(const std::string& script, std::string& outError) override;
    [[nodiscard]] bool CallFunction(const std::string& function, const CScriptBlock& block,
                                    std::string& outError) override;
    bool FilterTag(const CScriptBlock& block) override;
    bool FilterLog(const std::string& line) override { return m_lua->CallLogFilter(line); }

private:
    CVelmora& m_engine;
    CLuaEngineAdapter m_engineAdapter;
    CLuaDeviceAdapter m_devices;
    std::unique_ptr<CLua> m_lua;
};

} // namespace velmora
