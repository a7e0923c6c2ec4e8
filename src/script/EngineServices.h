// What the engine core asks of the subsystems built around it. Each is set when its subsystem exists; while one is
// unset the engine does without it and the tags that need it report that through the log.
#pragma once

#include "variables/VelmoraVariables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CScriptBlock;

// The host window and desktop (application shell).
class IEngineHost {
public:
    virtual ~IEngineHost() = default;
    virtual void SetCaption(const std::string& utf8) = 0;
    // True on failure.
    [[nodiscard]] virtual bool OpenUrl(const std::string& url) = 0;
    virtual void ShowMessage(const std::string& utf8Text, const std::string& utf8Caption) = 0;
    virtual void ToggleFullScreen() = 0;
    virtual void ToggleMinimize() = 0;
    virtual bool IsFullScreen() = 0;
    virtual bool IsMinimized() = 0;
    virtual void ShowCursor(bool show) = 0;
};

// Message layers and the click-wait glyph (text subsystem).
class IMessageService {
public:
    virtual ~IMessageService() = default;
    virtual void ShowClickWaitGlyph(bool show) = 0;
    // The current message layer has shown all its text.
    virtual bool IsTextShown() = 0;
    virtual void CompleteText() = 0;
    virtual bool IsPageClearFinished() = 0;
    // What `stop` and "@" show: the text printed so far.
    virtual void ShowPrintedText(bool skipping) = 0;
    virtual void ShowAutoModeIndicator(bool show) = 0;
    // Hiding and showing the message window with its tween lists and links.
    virtual void HideWindow() = 0;
    virtual void ShowWindow() = 0;
    // Back to the settings of a fresh start.
    virtual void Reset() = 0;
    virtual void Update() = 0;
};

// Input devices and the key configuration.
class IInputService {
public:
    virtual ~IInputService() = default;
    virtual void Update() = 0;
    virtual bool IsRoleDecided(int role) = 0;
    virtual bool IsRoleHeld(int role) = 0;
    virtual bool IsKeyDecided(int key) = 0;
    virtual bool IsKeyPushed(int key) = 0;
    virtual void SetLongPressDetection(bool enabled) = 0;
    virtual void ResetKeyConfig() = 0;
    // The cursor policy of the mouse tag: hides the cursor once the mouse has rested for the set time (called by the
    // frame step in its fixed place), and turns that off (reset).
    virtual void HideIdleCursor(std::uint32_t now) { (void)now; }
    virtual void StopCursorAutoHide() {}
};

// Both sound managers.
class ISoundService {
public:
    virtual ~ISoundService() = default;
    virtual void Update() = 0;
    virtual bool HasChannel(const std::string& channel) = 0;
    // The handle the channel plays now (0 when none), and the end time of its sound (0 when unknown).
    virtual std::int32_t ChannelHandle(const std::string& channel) = 0;
    virtual std::uint32_t ChannelEndTime(const std::string& channel) = 0;
    virtual bool IsHandlePlaying(std::int32_t handle) = 0;
    virtual bool IsChannelPlaying(const std::string& channel) = 0;
    virtual void ApplyVolumes(int bgm, int se, int video) = 0;
    // The volume variables (s.bgmvol, s.sevol, s.videovol, thousandths) as they stand; every frame and at a reset.
    virtual void ApplyVolumeVariables(const CVelmoraVariables& variables) {
        ApplyVolumes(variables.GetInteger("s.bgmvol"), variables.GetInteger("s.sevol"),
                     variables.GetInteger("s.videovol"));
    }
    virtual void PauseAll(bool pause) = 0;
    virtual void Recreate() = 0;
};

// The display tree, tweens and transitions.
class IDisplayService {
public:
    virtual ~IDisplayService() = default;
    virtual void AdvanceTweens(std::uint32_t now) = 0;
    virtual void Update(std::uint32_t now) = 0;
    virtual void Reset() = 0;
    virtual bool IsTransitionRunning() = 0;
    // Completes the wait tween and ends the transition.
    virtual void EndTransition() = 0;
    virtual void StartResetTransition(std::uint32_t milliseconds) = 0;
    virtual void ShowAvoidScreen(const std::string& file, bool show) = 0;
    virtual void SetLayersVisible(const std::vector<std::string>& layers, bool visible) = 0;
    virtual bool IsVideoPlaying(const std::string& layer) = 0;
};

// The backlog shown page by page in its message layer (save subsystem). The engine owns the status and the keys;
// the service owns what is shown.
class IBacklogService {
public:
    virtual ~IBacklogService() = default;
    // Shows the newest page and hides what the backlog covers; true when there is nothing to show (nothing changed).
    [[nodiscard]] virtual bool Open() = 0;
    virtual void ShowOlder() = 0;
    // True when the newest page was shown already: the backlog is to be left.
    [[nodiscard]] virtual bool ShowNewer() = 0;
    // Takes the page away and shows again what opening hid.
    virtual void Close() = 0;
    // Back to a fresh start: no pages, no settings.
    virtual void Reset() = 0;
};

// Save data.
class ISaveService {
public:
    virtual ~ISaveService() = default;
    // An empty name writes the global data only.
    virtual void Save(const std::string& name, bool withBacklog, bool forced) = 0;
    virtual void LoadGlobal() = 0;
    virtual void ClearReplay() = 0;
    // At the end of a debug skip: the game is written to memory and rebuilt from it, so that what the skip held
    // back (sounds, pictures) is made again; then the onDebugSkipOut handler runs.
    virtual void DebugSkipRoundTrip() = 0;
};

// The Lua host. It reports the failures of hooks and filters itself, through the engine's log.
class ILuaService {
public:
    // The handlers the engine core calls; a failing one is reported once and forgotten.
    enum EHook : int { kHookEnterFrame, kHookClickWaitIn, kHookClickWaitOut, kHookDebugSkipOut };

    virtual ~ILuaService() = default;
    virtual void RunHook(EHook hook) = 0;
    virtual bool HasHook(EHook hook) const = 0;
    // Forgets every handler name (a reset).
    virtual void ClearHooks() = 0;
    // An embedded chunk, run when its script loads, and a function called by name with the block's parameters;
    // each returns true on failure with the error text.
    [[nodiscard]] virtual bool RunChunk(const std::string& script, std::string& outError) = 0;
    [[nodiscard]] virtual bool CallFunction(const std::string& function, const CScriptBlock& block,
                                            std::string& outError) = 0;
    // Whether the tag filter drops a block that came from a script.
    virtual bool FilterTag(const CScriptBlock& block) = 0;
    // Whether the log filter suppresses a log line.
    virtual bool FilterLog(const std::string& line) = 0;
};

// HTTP requests, the debug server and the debugger link.
class INetService {
public:
    virtual ~INetService() = default;
    // Once per frame, before the deferred calls: the log gathered for the debugger goes out, the debug server serves.
    virtual void Frame() = 0;
    // The HTTP wait, once per frame: true when the request ended or was cancelled, so the wait is over.
    virtual bool PollHttp() = 0;
    // Debug mode 2 was entered: the link to the debugger is opened (once).
    virtual void OpenDebuggerLink() = 0;
    // Starts the debug server on the port (replacing a running one), serving static files from `root`.
    virtual void StartDebugServer(std::uint16_t port, const std::string& root) = 0;
};

} // namespace velmora
