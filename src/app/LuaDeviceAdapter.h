// What the Lua host reaches of the devices around the engine: keys, the mouse and touches of the engine's input,
// images held in the surface cache, pre-rendered glyph caches, and the clock.
#pragma once

#include "lua/LuaServices.h"
#include "platform/Clock.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velmora {

class CEngineInput;
class CSurfaceManager;
class ISurface;

class CLuaDeviceAdapter : public ILuaInput, public ILuaDisplay, public IClock {
public:
    // `now` gives the milliseconds `now()` answers (the platform's clock, or the engine's under a fixed clock).
    explicit CLuaDeviceAdapter(std::function<std::uint64_t()> now) : m_now(std::move(now)) {}
    ~CLuaDeviceAdapter() override;
    CLuaDeviceAdapter(const CLuaDeviceAdapter&) = delete;
    CLuaDeviceAdapter& operator=(const CLuaDeviceAdapter&) = delete;

    // Made after the Lua host; until they are set (and after they are unset) the methods answer as nothing held.
    void SetInput(CEngineInput* input) { m_input = input; }
    void SetSurfaces(CSurfaceManager* surfaces);

    // ILuaInput.
    bool KeyState(EKeyQuery query, int key) override;
    CLuaPoint MousePoint() override;
    int TouchCount() override;
    std::map<std::int32_t, CLuaPoint> Touches() override;
    CLuaInputGeometry Geometry() override;
    void SetTouchLimit(int limit) override;
    void SetFlickSensitivity(int sensitivity) override;
    void OverrideKey(int key, int status) override;

    // ILuaDisplay.
    void BindSurface(const std::string& name) override;
    void UnbindSurface(const std::string& name) override;
    void RestoreFontCache(const std::string& prefix) override;

    // IClock.
    std::uint64_t Milliseconds() override { return m_now(); }
    void Sleep(std::uint32_t) override {}

private:
    void ReleaseBound();

    std::function<std::uint64_t()> m_now;
    CEngineInput* m_input = nullptr;
    CSurfaceManager* m_surfaces = nullptr;
    // Images Lua code keeps: held here, they stay in the cache's in-use set.
    std::map<std::string, std::shared_ptr<ISurface>> m_bound;
};

} // namespace velmora
