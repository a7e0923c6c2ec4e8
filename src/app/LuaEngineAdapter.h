// What the Lua host reaches of the engine object: its log and debug console, its variables, its files and the
// script machine (tags, position, wait state, loaded scripts, debug skip, random generator).
#pragma once

#include "lua/LuaServices.h"

namespace velmora {

class CScriptBlock;
class CVelmora;

class CLuaEngineAdapter : public ILuaLog, public ILuaVariables, public ILuaFiles, public ILuaEngine {
public:
    explicit CLuaEngineAdapter(CVelmora& engine) : m_engine(engine) {}

    // ILuaLog.
    bool IsDebugMode() override;
    int DebugLevel() override;
    std::size_t CallDepth() override;
    void WriteConsole(const std::string& line) override;
    void Report(int level, const std::string& text) override;

    // ILuaVariables.
    std::string Value(const std::string& name) override;

    // ILuaFiles.
    bool Exists(const std::string& name) override;
    [[nodiscard]] bool Read(const std::string& name, std::string& outBytes) override;
    void SetAlias(const std::string& alias, const std::string& path) override;

    // ILuaEngine.
    void ExecuteTag(const CLuaTagBlock& block) override;
    void EnqueueTag(const CLuaTagBlock& block) override;
    std::int32_t Status() override;
    void SetStatus(std::int32_t status) override;
    CLuaWaitReason WaitReason() override;
    std::vector<CLuaStackEntry> ScriptStack() override;
    void SetScriptPosition(const std::string& file, std::int32_t index) override;
    [[nodiscard]] bool ScriptBlock(const std::string& file, std::int32_t index, CLuaTagBlock& outBlock) override;
    std::vector<std::int32_t> CurrentScriptLines() override;
    std::int32_t FindCurrentLabel(const std::string& label) override;
    void SetDebugSkipTarget(std::int32_t index) override;
    std::int32_t Random() override;

    // Between the engine's blocks and the ones Lua code sees and builds.
    static CScriptBlock ToScriptBlock(const CLuaTagBlock& block);
    static CLuaTagBlock ToLuaBlock(const CScriptBlock& block);

private:
    CVelmora& m_engine;
};

} // namespace velmora
