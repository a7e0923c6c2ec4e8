// The engine's input service: the input object, the key configuration and the touch recogniser, updated once per
// frame by the frame step, with scripted input and automatic clicks for unattended runs.
#pragma once

#include "input/CursorAutoHide.h"
#include "input/InputScriptTarget.h"
#include "input/InputTags.h"
#include "input/ScriptedInput.h"
#include "input/VelmoraInput.h"
#include "input/VelmoraKeyConfig.h"
#include "input/VelmoraTouch.h"
#include "script/EngineServices.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CStage;
class CVelmora;

class CEngineInput : public IInputService, public IInputTagTarget {
public:
    // Becomes the engine's input service and gives image layers the mouse. The client area is clientWidth x
    // clientHeight window pixels.
    CEngineInput(CVelmora& engine, int clientWidth, int clientHeight);
    ~CEngineInput() override;
    CEngineInput(const CEngineInput&) = delete;
    CEngineInput& operator=(const CEngineInput&) = delete;

    CVelmoraInput& Input() { return m_input; }
    CVelmoraKeyConfig& KeyConfig() override { return *m_keyConfig; }
    CVelmoraTouch& Touch() { return m_touch; }

    // Mouse points follow the stage's fitting of the game into the window (read at every update).
    void SetStage(const CStage* stage) { m_stage = stage; }
    void SetClientSize(int width, int height);
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    // How the mouse tag moves the system cursor (client pixels); without it only the input's point moves.
    void SetCursorWarp(std::function<void(int x, int y)> warp) { m_warp = std::move(warp); }

    // Reads a scripted input file; true when it cannot be read. Malformed lines are skipped and reported in the
    // engine log with their line number at the first frame (the log opens when the engine starts).
    [[nodiscard]] bool LoadInputScript(const std::string& path);
    // By default BeginFrame applies the script's events to the input objects directly (headless); a windowed run
    // posts them into the window's queue itself and turns this off.
    void SetApplyScript(bool apply) { m_applyScript = apply; }
    const CScriptedInput& Script() const { return m_script; }
    // A left click every `period` frames: down on frames period, 2 × period, …, up on the frame after (so a period
    // below 2 is taken as 2); 0 or less turns it off.
    void SetAutoClick(int period) { m_autoClickPeriod = period <= 0 ? 0 : std::max(period, 2); }
    // Called by the run loop before the engine's frame step of frame `frame` (from 0): reports the script's problems
    // on the first call and applies that frame's scripted events. True when the script asked to quit.
    bool BeginFrame(std::int64_t frame, std::uint32_t now);

    // IInputService.
    void Update() override;
    // Every role but the held control-skip role ignores Enter while Alt is down (Alt+Enter switches the screen).
    bool IsRoleDecided(int role) override;
    bool IsRoleHeld(int role) override;
    bool IsKeyDecided(int key) override { return m_input.IsDecide(key); }
    bool IsKeyPushed(int key) override { return m_input.IsPush(key); }
    void SetLongPressDetection(bool enabled) override { m_touch.SetLongPressEnabled(enabled); }
    // The key configuration is replaced by a fresh one with the default roles.
    void ResetKeyConfig() override { m_keyConfig = std::make_unique<CVelmoraKeyConfig>(); }
    void HideIdleCursor(std::uint32_t now) override;
    void StopCursorAutoHide() override { m_cursorHide.SetDelay(0, 0); }

    // No key, button or finger is down or on its way up, so frames without new input decide nothing.
    bool IsSettled() { return m_input.IsSettled() && m_touch.GetTouchCount() == 0; }
    // Milliseconds until auto-hiding takes the cursor away; nothing when it is not counting down.
    std::optional<std::uint32_t> TimeUntilCursorHides(std::uint32_t now) const {
        return m_cursorHide.TimeUntilHide(now);
    }
    // The mouse moved over the window: a cursor that auto-hiding took away comes back.
    void MouseMoved(std::uint32_t now);

    // IInputTagTarget.
    const CInputBase& Input() const override { return m_input; }
    void MoveMouse(TInputPoint<int> clientPoint) override;
    void ShowCursor(bool show) override;
    void SetCursorAutoHide(int milliseconds) override;
    // The auto-hide delay in force (0: the cursor stays).
    int CursorHideDelay() const { return m_cursorHide.GetDelay(); }

private:
    class CLayerInput;
    void ApplyAutoClick();
    void PublishTouchAvailability();

    CVelmora& m_engine;
    CVelmoraInput m_input;
    std::unique_ptr<CVelmoraKeyConfig> m_keyConfig;
    CVelmoraTouch m_touch;
    const CStage* m_stage = nullptr;
    std::function<void(int, int)> m_warp;
    CScriptedInput m_script;
    bool m_hasScript = false;
    bool m_applyScript = true;
    std::vector<std::string> m_reports;
    std::unique_ptr<CInputScriptTarget> m_scriptTarget;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_autoClickPeriod = 0;
    std::int64_t m_frame = -1;
    std::shared_ptr<CLayerInput> m_layerInput;
    CCursorAutoHide m_cursorHide;
};

} // namespace velmora
