// CVelmora: the engine object — tag registry and dispatch, script cache, caret and statuses, call stack, macros,
// event handlers, the log, the per-frame step and the script machine.
#pragma once

#include "script/AlreadyRead.h"
#include "script/Caret.h"
#include "script/EngineLog.h"
#include "script/EngineServices.h"
#include "script/EngineSwitches.h"
#include "script/ScriptCache.h"
#include "variables/VelmoraVariables.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

class CVelmora {
public:
    using CCaret = velmora::CCaret;
    // A tag handler receives the prepared block and whether recorded blocks are being replayed after a load.
    using CTagHandler = std::function<void(const CScriptBlock& block, bool restoring)>;
    using CKeyHandlers = std::map<std::int32_t, CScriptBlock>;
    // A var operation answered by a subsystem: receives the prepared block and the variable name to write under.
    using CVarOperation = std::function<void(const CScriptBlock& block, const std::string& name)>;

    // A frame that executes this many blocks without waiting is ended, so a script never hangs the process.
    static constexpr std::size_t kDefaultFrameBlockLimit = 1000000;

    CVelmora();
    ~CVelmora();
    CVelmora(const CVelmora&) = delete;
    CVelmora& operator=(const CVelmora&) = delete;

    // Tag registry; registering a name again replaces its handler.
    void Register(std::string name, CTagHandler handler);
    bool IsRegistered(std::string_view name) const;
    // Operations of the var tag that a subsystem answers (layers, fonts, message layers, ...); registering a name
    // again replaces it. Null when no subsystem answers the name.
    void RegisterVarOperation(std::string name, CVarOperation operation)
    {
        m_varOperations[std::move(name)] = std::move(operation);
    }
    const CVarOperation* FindVarOperation(const std::string& name) const
    {
        const auto it = m_varOperations.find(name);
        return it == m_varOperations.end() ? nullptr : &it->second;
    }

    // Prepares the parameters ("$" expressions) and dispatches one block.
    void Execute(const CScriptBlock& block, bool restoring);

    // Scripts and positions; each returns true on failure and leaves the position unchanged then.
    [[nodiscard]] bool LoadScript(const std::string& name);
    [[nodiscard]] bool Jump(const std::string& script, const std::string& label);
    [[nodiscard]] bool Call(const std::string& script, const std::string& label);
    // True when the call stack was empty (nothing was restored).
    bool Return();
    CScriptCache& Scripts() { return m_scripts; }
    // The script the caret is in, or null.
    std::shared_ptr<const CCachedScript> CurrentScript() const;
    // Empties the cache and loads every script on the call stack and the current one again.
    void ReloadScripts();

    // Whether a file opens through the engine's file access.
    bool FileOpens(const std::string& name) const;
    // Reads a whole file through the engine's file access; true on failure.
    [[nodiscard]] bool ReadFile(const std::string& name, std::string& outBytes) const;
    // Empties the file layer's mount and miss caches.
    void ClearFileCaches();

    // Events; true on failure (a handler that is not set, or a target that cannot be found).
    [[nodiscard]] bool RunEventHandler(const CScriptBlock& handler);
    void DeliverLayerEvent(int kind, bool penetrating, const CScriptBlock& handler);
    void SetEventHandler(EEngineEvent event, const CScriptBlock& handler) { m_eventHandlers[event] = handler; }
    const CScriptBlock& EventHandler(EEngineEvent event) const { return m_eventHandlers[event]; }
    void RunEngineEvent(EEngineEvent event);
    CKeyHandlers& KeyHandlers(bool repeating) { return repeating ? m_repeatKeyHandlers : m_keyHandlers; }
    // Handled: true when the script's windowbutton handler took the request.
    bool WindowButtonRequest(int request);
    void Queue(CScriptBlock block) { m_caret.m_pending.push_back(std::move(block)); }
    void AddDeferredCall(std::function<void()> call) { m_deferredCalls.push_back(std::move(call)); }
    bool& ClickTaken() { return m_clickTaken; }
    bool& RolloverTaken() { return m_rolloverTaken; }

    // Statuses.
    std::int32_t Status() const { return m_caret.m_status; }
    void SetStatus(std::int32_t status);
    void RestoreStatus();
    // How other subsystems enter their own waits (2, 4, 7, 8, 9) without the side effects of SetStatus.
    void EnterWait(std::int32_t status);
    void FinalSave();

    // Modes shared with the message, input and save subsystems.
    void SetAutoMode(bool on, bool forced);
    void SetCommandSkip(bool on, bool forced);
    void SetControlSkip(bool on);
    void SetSkipAllowed(bool allowed);
    void SetAvoid(bool on);
    bool IsSkipping() const;

    // Log and the script message report.
    void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Error(int level, const CScriptBlock& block, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void LogText(int level, std::string_view text);
    CEngineLog& EngineLog() { return m_log; }

    // Start and reset; true on failure (the boot script cannot be loaded).
    [[nodiscard]] bool Start();
    [[nodiscard]] bool Reset();
    // One frame with the engine clock's current time.
    void Step(std::uint32_t now);
    void RunScriptMachine();
    std::uint32_t Now() const { return m_now; }
    void SetFrameBlockLimit(std::size_t limit) { m_frameBlockLimit = limit; }
    void SetDebugSkipTarget(std::int32_t index) { m_debugSkipTarget = index; }
    // Whether the engine fast-forwards to a debug-skip target: tags that only show things then do nothing.
    bool IsDebugSkipping() const { return m_debugSkipTarget != 0; }

    // State shared with the tag handlers.
    CCaret& Caret() { return m_caret; }
    const CCaret& Caret() const { return m_caret; }
    std::deque<CCaret>& CallStack() { return m_callStack; }
    std::vector<std::string>& MacroFiles() { return m_macroFiles; }
    CEngineSwitches& Switches() { return m_switches; }
    CLuaHooks& LuaHooks() { return m_luaHooks; }
    CAlreadyReadTable& AlreadyRead()
    {
        m_currentRead = nullptr; // the caller may clear the table
        return m_alreadyRead;
    }
    CVelmoraVariables& Variables() { return m_variables; }
    // The engine's random generator (MT19937); values 0 … 65535.
    std::int32_t NextRandom();
    void SeedRandom(std::uint32_t seed) { m_random.seed(seed); }

    // Subsystems; null until they exist.
    IEngineHost* Host() const { return m_host; }
    IMessageService* Messages() const { return m_messages; }
    IInputService* Input() const { return m_input; }
    ISoundService* Sound() const { return m_sound; }
    IDisplayService* Display() const { return m_display; }
    ISaveService* Saves() const { return m_saves; }
    ILuaService* Lua() const { return m_lua; }
    void SetHost(IEngineHost* host) { m_host = host; }
    void SetMessages(IMessageService* messages) { m_messages = messages; }
    void SetInput(IInputService* input) { m_input = input; }
    void SetSound(ISoundService* sound) { m_sound = sound; }
    void SetDisplay(IDisplayService* display) { m_display = display; }
    void SetSaves(ISaveService* saves) { m_saves = saves; }
    void SetLua(ILuaService* lua) { m_lua = lua; }

private:
    void InstallScriptLoader();
    void Dispatch(const CScriptBlock& block, bool restoring);
    void Trace(const CScriptBlock& block, const CScriptBlock* prepared);
    void UnknownTag(const CScriptBlock& block);
    // Finds (loading when needed) the script and the index of a label; true on failure.
    [[nodiscard]] bool Locate(const std::string& script, const std::string& label, std::string& outName,
                              std::int32_t& outIndex);
    void SetLongPress(std::int32_t status);
    void CallLuaHook(std::string& hook, const char* what);
    void AutosaveStep();
    void WriteGlobal(bool forced);
    void RunDeferredEvents();
    void ResetState(bool firstStart);
    void SetSystemVariables();

    // Script machine pieces (ScriptMachine.cpp).
    enum EBlockStep : int { kStepExecuted, kStepReturned, kStepEnded };
    int ExecuteNext();
    bool PollWait();
    enum EKeyPoll : int { kKeysNone, kKeysEndFrame, kKeysPollAgain };
    int PollWaitKeys();
    bool EndDebugSkip();
    void PollEffectWait();
    void PollHidden();
    void MarkRead(const CScriptBlock& block);
    void EnterExit();
    bool RoleFires(int role) const;

    CVelmoraVariables m_variables;
    std::unordered_map<std::string, CTagHandler, CStringHasher, std::equal_to<>> m_tags;
    std::map<std::string, CVarOperation> m_varOperations;
    CScriptCache m_scripts;
    CCaret m_caret;
    std::deque<CCaret> m_callStack;
    std::vector<std::string> m_macroFiles;
    CEngineSwitches m_switches;
    CAlreadyReadTable m_alreadyRead;
    std::array<CScriptBlock, kEngineEventCount> m_eventHandlers;
    CKeyHandlers m_keyHandlers;
    CKeyHandlers m_repeatKeyHandlers;
    std::vector<CScriptBlock> m_deferredEvents;
    std::vector<std::function<void()>> m_deferredCalls;
    bool m_clickTaken = false;
    bool m_rolloverTaken = false;
    CLuaHooks m_luaHooks;
    CEngineLog m_log;
    std::int32_t m_debugSkipTarget = 0;
    std::uint32_t m_now = 0;
    std::size_t m_frameBlockLimit = kDefaultFrameBlockLimit;
    std::mt19937 m_random;

    // The script the caret is in, kept so the machine does not look it up for every block.
    mutable std::string m_currentName;
    mutable std::shared_ptr<const CCachedScript> m_current;
    CReadSet* m_currentRead = nullptr;
    std::string m_currentReadName;

    IEngineHost* m_host = nullptr;
    IMessageService* m_messages = nullptr;
    IInputService* m_input = nullptr;
    ISoundService* m_sound = nullptr;
    IDisplayService* m_display = nullptr;
    ISaveService* m_saves = nullptr;
    ILuaService* m_lua = nullptr;
};

} // namespace velmora
