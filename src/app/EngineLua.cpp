// The Lua host in the engine.
#include "app/EngineLua.h"

#include "script/Velmora.h"

namespace velmora {

namespace {

// Maps each hook to its Lua event; kHookDebugSkipOut, and any value outside the listed hooks, fall
// through to DebugSkipOut.
ELuaEvent EventOf(ILuaService::EHook hook) {
    switch (hook) {
    case ILuaService::kHookEnterFrame:
        return ELuaEvent::EnterFrame;
    case ILuaService::kHookClickWaitIn:
        return ELuaEvent::ClickWaitIn;
    case ILuaService::kHookClickWaitOut:
        return ELuaEvent::ClickWaitOut;
    case ILuaService::kHookDebugSkipOut:
        break;
    }
    return ELuaEvent::DebugSkipOut;
}

} // namespace

CEngineLua::CEngineLua(CVelmora& engine, IClipboard& clipboard, std::function<std::uint64_t()> now)
    : m_engine(engine), m_engineAdapter(engine), m_devices(std::move(now)) {
    // The engine adapter serves the log, variables, files and engine calls; the device adapter
    // serves input, display and the clock; the clipboard is passed through as given.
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
    // The engine reaches the Lua service through this registration until the destructor clears it.
    engine.SetLua(this);
}

CEngineLua::~CEngineLua() {
    m_engine.SetLua(nullptr);
}

void CEngineLua::RunHook(EHook hook) {
    m_lua->RunEventHandler(EventOf(hook));
}

bool CEngineLua::HasHook(EHook hook) const {
    // True when at least one handler is registered for the hook's event.
    return !m_lua->EventHandlers()[EventOf(hook)].empty();
}

bool CEngineLua::RunChunk(const std::string& script, std::string& outError) {
    // A false result from RunString is passed straight back with outError untouched; otherwise
    // outError takes the Lua host's text and true is returned.
    if (!m_lua->RunString(script))
        return false;
    outError = m_lua->Text();
    return true;
}

bool CEngineLua::CallFunction(const std::string& function, const CScriptBlock& block, std::string& outError) {
    CLuaParams params;
    // Every parameter of the block is copied by name into the call's parameters.
    for (const auto& [name, value] : block.Params())
        params.emplace(name, value);
    // Same result convention as RunChunk: false returns at once, otherwise the Lua host's text
    // goes to outError.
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
