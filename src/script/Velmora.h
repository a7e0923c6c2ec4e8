// CVelmora: the engine object — tag registry and dispatch, script cache, caret and statuses, call stack, macros,
// event handlers, modes, the log, the per-frame step and the script machine. Tag handlers outside the engine core
// reach it only through the narrow interfaces of its tag context.
#pragma once

#include "script/AlreadyRead.h"
#include "script/Caret.h"
#include "script/EngineLog.h"
#include "script/EngineSaveState.h"
#include "script/EngineServices.h"
#include "script/EngineSwitches.h"
#include "script/IEngineEvents.h"
#include "script/IEngineModes.h"
#include "script/IScriptMachine.h"
#include "script/IScriptReport.h"
#include "script/ScriptCache.h"
#include "script/TagContext.h"
#include "script/TagRegistry.h"
#include "variables/VelmoraVariables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CVelmora : public IScriptReport, public IScriptMachine, public IEngineModes, public IEngineEvents {
public:
    using CCaret = velmora::CCaret;
    using CTagHandler = CTagRegistry::CTagHandler;
    using CKeyHandlers = std::map<std::int32_t, CScriptBlock>;

    // A frame that executes this many blocks without waiting is ended, so a script never hangs the process.
    static constexpr std::size_t kDefaultFrameBlockLimit = 1000000;
    // Shown after the scripts were read again (debugreload, F5 in debug mode).
    static constexpr const char* kReloadMessage =
        "読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\n"
        "スクリプトを編集した場合は、\n実行位置がずれることによって、\n"
        "異常な動作になることがあります。";

    CVelmora();
    ~CVelmora() override;
    CVelmora(const CVelmora&) = delete;
    CVelmora& operator=(const CVelmora&) = delete;

    // Every tag and every var operation a subsystem answers; the engine assembly fills it.
    CTagRegistry& Tags() { return m_tags; }
    const CTagRegistry& Tags() const { return m_tags; }
    bool IsRegistered(std::string_view name) const { return m_tags.Contains(name); }
    // What tag handlers outside the engine core act through.
    CTagContext TagContext() { return {m_tags, *this, *this, *this, *this, m_variables}; }

    // IScriptMachine: prepares the parameters ("$" expressions) and dispatches one block.
    void Execute(const CScriptBlock& block, bool restoring) override;

    // Scripts and positions; each returns true on failure and leaves the position unchanged then.
    [[nodiscard]] bool LoadScript(const std::string& name);
    [[nodiscard]] bool Jump(const std::string& script, const std::string& label);
    [[nodiscard]] bool Call(const std::string& script, const std::string& label);
    // True when the call stack was empty (nothing was restored).
    bool Return();
    std::size_t CallDepth() const { return m_callStack.size(); }
    // The callers' positions, the oldest first.
    const std::deque<CCaret>& CallStack() const { return m_callStack; }
    CScriptCache& Scripts() { return m_scripts; }
    // The script the caret is in, or null.
    std::shared_ptr<const CCachedScript> CurrentScript() const;
    // Empties the cache and loads every script on the call stack and the current one again.
    void ReloadScripts();

    // Macro files: an unknown tag is called as the label of that name in the last file added that has it.
    const std::vector<std::string>& MacroFiles() const { return m_macroFiles; }
    void AddMacroFile(const std::string& file);
    void RemoveMacroFile(const std::string& file);

    // Whether a file opens through the engine's file access.
    bool FileOpens(const std::string& name) const;
    // Reads a whole file through the engine's file access; true on failure.
    [[nodiscard]] bool ReadFile(const std::string& name, std::string& outBytes) const;
    // Empties the file layer's mount and miss caches.
    void ClearFileCaches();

    // IScriptMachine and IEngineEvents: events and the blocks that handle them.
    [[nodiscard]] bool RunEventHandler(const CScriptBlock& handler) override;
    void DeliverLayerEvent(int kind, bool penetrating, const CScriptBlock& handler) override;
    void SetEventHandler(EEngineEvent event, const CScriptBlock& handler) override { m_eventHandlers[event] = handler; }
    const CScriptBlock& EventHandler(EEngineEvent event) const { return m_eventHandlers[event]; }
    void RunEngineEvent(EEngineEvent event);
    void SetKeyHandler(int key, bool repeating, const CScriptBlock& handler) override;
    void RemoveKeyHandlers(int key) override;
    // Null when the key has no handler of that kind.
    const CScriptBlock* FindKeyHandler(int key, bool repeating) const;
    // Handled: true when the script's windowbutton handler took the request.
    bool WindowButtonRequest(int request);
    void Queue(CScriptBlock block) override { m_caret.m_pending.push_back(std::move(block)); }
    void AddDeferredCall(std::function<void()> call) { m_deferredCalls.push_back(std::move(call)); }

    // Statuses (IScriptMachine).
    std::int32_t Status() const override { return m_caret.m_status; }
    void SetStatus(std::int32_t status) override;
    void RestoreStatus() override;
    void EnterWait(std::int32_t status) override;
    void SetWaitDeadline(std::uint32_t time) override { m_caret.m_deadline = std::max<std::uint32_t>(time, 1); }
    void EndOwnWait() override;
    const std::string& ScriptName() const override { return m_caret.m_script; }
    const CScriptBlock* NextBlock() const override;
    void FinalSave();

    // Modes shared with the message, input and save subsystems (IEngineModes).
    void SetAutoMode(bool on, bool forced) override;
    void AllowAutoMode(bool allowed) override;
    void SetAutoModeStopByClick(bool byClick) override { m_switches.autoStopByClick = byClick; }
    void SetAutoModeStopByStop(bool byStop) override { m_switches.autoStopByStop = byStop; }
    void SetAutoModeSoundChannels(std::vector<std::string> channels) override;
    void SetCommandSkip(bool on, bool forced);
    void SetControlSkip(bool on);
    void SetSkipAllowed(bool allowed) override;
    void AllowUnreadSkip(bool allowed) override { m_switches.skipUnreadAllowed = allowed; }
    void SetAlreadyReadTracking(bool on) override { m_switches.alreadyReadTracking = on; }
    void AllowHide(bool allowed) override { m_switches.hideAllowed = allowed; }
    void SetHideLayers(std::vector<std::string> layers) override;
    void SetAvoid(bool on);
    bool IsSkipping() const override;
    // Whether the engine fast-forwards to a debug-skip target: tags that only show things then do nothing.
    bool IsDebugSkipping() const override { return m_debugSkipTarget != 0; }

    // What the system tags set: the right-click subroutine, the avoid screen, the requests of exec.
    void AllowRightClick(bool allowed) { m_switches.rclickAllowed = allowed; }
    void AllowBacklog(bool allowed) { m_switches.backlogAllowed = allowed; }
    void SetRightClickFile(std::string file) { m_switches.rclickFile = std::move(file); }
    void SetAvoidScreen(std::string file, std::int32_t windowButton);
    // 0 saves nothing at click waits but the global data, 2 also autosave.dat; 1 and 2 make the final save write it.
    void SetAutosaveMode(std::int32_t mode) { m_switches.autosaveMode = mode; }
    enum ERequest : int { kRequestRightClick, kRequestHide, kRequestBacklog };
    // Served at the next waiting poll.
    void Request(ERequest request);
    // The switches as they stand, for tests and diagnostics; they change only through the operations above.
    const CEngineSwitches& SwitchState() const { return m_switches; }

    // The log and the script message report (IScriptReport); Log and Error come from the interface.
    bool IsReported(int level) const override { return m_log.IsEnabled(level); }
    void LogText(int level, std::string_view text) override;
    void ReportText(int level, const CScriptBlock& block, std::string_view message) override;
    CEngineLog& EngineLog() { return m_log; }

    // Start and reset; true on failure (the boot script cannot be loaded).
    [[nodiscard]] bool Start();
    [[nodiscard]] bool Reset();
    // One frame with the engine clock's current time.
    void Step(std::uint32_t now);
    void RunScriptMachine();
    // The script waits for a click or key and nothing else: no deadline, no text still appearing, no queued work,
    // no skip or auto mode, no per-frame hook. Until input comes, further frames would change nothing it owns.
    bool WaitsOnlyForInput() const;
    std::uint32_t Now() const override { return m_now; }
    void SetFrameBlockLimit(std::size_t limit) { m_frameBlockLimit = limit; }
    void SetDebugSkipTarget(std::int32_t index) { m_debugSkipTarget = index; }

    // A saved game's part of the engine core (VelmoraSaveState.cpp). PrepareLoad resets the engine as a reset does
    // but keeps the boot script unloaded and holds the loading wait; ApplySaveState keeps that wait, which
    // FinishLoadedStatus leaves for the saved status.
    CEngineSaveState CaptureSaveState() const;
    void ApplySaveState(CEngineSaveState state);
    void PrepareLoad();
    void FinishLoadedStatus();
    CAlreadyReadTable& ReadTable() { return m_alreadyRead; }

    // State shared with the engine core's own tags.
    CCaret& Caret() { return m_caret; }
    const CCaret& Caret() const { return m_caret; }
    CVelmoraVariables& Variables() { return m_variables; }
    // The engine's random generator (MT19937); values 0 … 65535.
    std::int32_t NextRandom() override;
    void SeedRandom(std::uint32_t seed) { m_random.seed(seed); }

    // Subsystems; null until they exist.
    IEngineHost* Host() const { return m_host; }
    IMessageService* Messages() const { return m_messages; }
    IInputService* Input() const { return m_input; }
    ISoundService* Sound() const { return m_sound; }
    IDisplayService* Display() const { return m_display; }
    ISaveService* Saves() const { return m_saves; }
    IBacklogService* Backlog() const { return m_backlog; }
    ILuaService* Lua() const { return m_lua; }
    INetService* Net() const { return m_net; }
    void SetHost(IEngineHost* host) { m_host = host; }
    void SetMessages(IMessageService* messages) { m_messages = messages; }
    void SetInput(IInputService* input) { m_input = input; }
    void SetSound(ISoundService* sound) { m_sound = sound; }
    void SetDisplay(IDisplayService* display) { m_display = display; }
    void SetSaves(ISaveService* saves) { m_saves = saves; }
    void SetBacklog(IBacklogService* backlog) { m_backlog = backlog; }
    // The Lua host also becomes the log's filter.
    void SetLua(ILuaService* lua);
    void SetNet(INetService* net) { m_net = net; }

private:
    void InstallScriptLoader();
    void Dispatch(const CScriptBlock& block, bool restoring);
    void Trace(const CScriptBlock& block, const CScriptBlock* prepared);
    void UnknownTag(const CScriptBlock& block);
    // Finds (loading when needed) the script and the index of a label; true on failure.
    [[nodiscard]] bool Locate(const std::string& script, const std::string& label, std::string& outName,
                              std::int32_t& outIndex);
    // Loads the boot script and puts the caret at its start; true on failure.
    [[nodiscard]] bool Boot();
    void SetLongPress(std::int32_t status);
    void RunLuaHook(ILuaService::EHook hook);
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
    // Opens the backlog (status 6); false when it had nothing to show.
    bool OpenBacklog();
    void PollBacklog();
    void CloseBacklog();
    void MarkRead(const CScriptBlock& block);
    bool RoleFires(int role) const;

    CVelmoraVariables m_variables;
    CTagRegistry m_tags;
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
    IBacklogService* m_backlog = nullptr;
    ILuaService* m_lua = nullptr;
    INetService* m_net = nullptr;
};

} // namespace velmora
