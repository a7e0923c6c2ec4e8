// The Lua host in the engine.
#include "app/EngineLua.h"

#include "script/Velmora.h"

namespace velmora {

CEngineLua::CEngineLua(CVelmora& engine, IClipboard& clipboard, std::function<std::uint64_t()> now)
    : m_engine(engine), m_engineAdapter(engine), m_devices(std::move(now)) {
    CLuaServices services;
    services.log = &m_engineAdapter;
    services.variables = &m_engineAdapter;
    services.files = &m_engineAdapter;
    services.engine = &m_engineAdapter;
    services.input = &m_devices;
    services.display = &m_devices;
    services.clipboard = &clipboard;
    services.clock = &m_devices;
    m_lua = std::make_unique<CLua>(services);
    engine.SetLua(this);
}

CEngineLua::~CEngineLua() {
    m_engine.SetLua(nullptr);
}

void CEngineLua::RunHook(EHook hook) {
    switch (hook) {
    case kHookEnterFrame:
        m_lua->RunEventHandler(ELuaEvent::EnterFrame);
        break;
    case kHookClickWaitIn:
        m_lua->RunEventHandler(ELuaEvent::ClickWaitIn);
        break;
    case kHookClickWaitOut:
        m_lua->RunEventHandler(ELuaEvent::ClickWaitOut);
        break;
    case kHookDebugSkipOut:
        m_lua->RunEventHandler(ELuaEvent::DebugSkipOut);
        break;
    }
}

bool CEngineLua::RunChunk(const std::string& script, std::string& outError) {
    if (!m_lua->RunString(script))
        return false;
    outError = m_lua->Text();
    return true;
}

bool CEngineLua::CallFunction(const std::string& function, const CScriptBlock& block, std::string& outError) {
    CLuaParams params;
    for (const auto& [name, value] : block.Params())
        params.emplace(name, value);
    if (!m_lua->CallFunction(function, params))
        return false;
    outError = m_lua->Text();
    return true;
}

bool CEngineLua::FilterTag(const CScriptBlock& block) {
    // Asked before every tag: a game without a filter pays no conversion.
    return m_lua->HasTagFilter() && m_lua->CallTagFilter(CLuaEngineAdapter::ToLuaBlock(block));
}

} // namespace velmora
