// CEngineDebugHost: what the debug server shows and does, read from the running engine, its layers and its Lua.
#pragma once

#include "net/DebugHost.h"

namespace velmora {

class CLua;
class CStage;
class CVelmora;

class CEngineDebugHost : public IDebugHost {
public:
    // `stage` and `lua` may be null: no layers and no image memory, or no Lua (POST /lua then answers nothing).
    CEngineDebugHost(CVelmora& engine, CStage* stage, CLua* lua) : m_engine(engine), m_stage(stage), m_lua(lua) {}

    void SetLua(CLua* lua) { m_lua = lua; }

    std::vector<std::pair<std::string, std::string>> Variables() override;
    std::optional<std::string> Variable(const std::string& name) override;
    std::vector<CDebugPosition> Trace() override;
    CDebugMemory Memory() override;
    CDebugLayer Layers() override;
    void SaveFontCache(const std::string& prefix) override;
    std::string RunLua(const std::string& chunk, const std::string* function) override;

private:
    CVelmora& m_engine;
    CStage* m_stage;
    CLua* m_lua;
};

} // namespace velmora
