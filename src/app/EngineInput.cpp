// The engine's input service over the input object, the key configuration and the touch recogniser.
#include "app/EngineInput.h"

#include "display/LayerInput.h"
#include "display/Stage.h"
#include "script/Velmora.h"

#include <algorithm>

namespace velmora {

namespace {

// An automatic press sets push, down, down edge and decide in one frame; the release that follows
// sets only the up edge.
constexpr int kAutoClickDown = CVelmoraInput::kOverridePush | CVelmoraInput::kOverrideDown |
                               CVelmoraInput::kOverrideDownEdge | CVelmoraInput::kOverrideDecide;
constexpr int kAutoClickUp = CVelmoraInput::kOverrideUpEdge;

} // namespace

// What image layers read: the left button and the mouse point in game coordinates.
class CEngineInput::CLayerInput : public ILayerInput {
public:
    explicit CLayerInput(CVelmoraInput& input) : m_input(input) {}
    TPoint<float> GetMousePoint() const override {
        const TInputPoint<float> point = m_input.GetMousePoint();
        return {point.x, point.y};
    }
    bool IsHeld(int key) const override { return m_input.IsDown(key); }
    bool IsPressed(int key) const override { return m_input.IsDownEdge(key); }
    bool IsClicked(int key) const override { return m_input.IsDecide(key); }

private:
    CVelmoraInput& m_input;
};

// The touch recogniser and the layer input are built over m_input; the new object becomes both the
// engine's input service and the layer input.
CEngineInput::CEngineInput(CVelmora& engine, int clientWidth, int clientHeight)
    : m_engine(engine), m_keyConfig(std::make_unique<CVelmoraKeyConfig>()), m_touch(m_input),
      m_layerInput(std::make_shared<CLayerInput>(m_input)) {
    SetClientSize(clientWidth, clientHeight);
    engine.SetInput(this);
    SetLayerInput(m_layerInput);
}

// Each hook is cleared only while it still points here, so a newer input object registered since
// keeps its place.
CEngineInput::~CEngineInput() {
    if (m_engine.Input() == this)
        m_engine.SetInput(nullptr);
    if (GetLayerInput() == m_layerInput.get())
        SetLayerInput(nullptr);
}

void CEngineInput::SetClientSize(int width, int height) {
    m_clientWidth = width;
    m_clientHeight = height;
    m_input.SetClientSize(width, height);
    m_touch.SetClientSize(width, height);
    // A script target exists only after a script loaded, and it is rebuilt so that scripted points
    // use the new size.
    if (m_scriptTarget)
        m_scriptTarget = std::make_unique<CInputScriptTarget>(m_input, &m_touch, width, height);
}

bool CEngineInput::LoadInputScript(const std::string& path) {
    // LoadFile's true means failure, and so does this method's: the reports wait in m_reports
    // until the next BeginFrame logs them, and only a loaded script sets m_hasScript.
    if (m_script.LoadFile(path, m_reports))
        return true;
    m_hasScript = true;
    m_scriptTarget = std::make_unique<CInputScriptTarget>(m_input, &m_touch, m_clientWidth, m_clientHeight);
    // A script that touches the screen plays on a device that has one.
    const auto& events = m_script.GetEvents();
    // Any event whose kind lies between kTouchDown and kTouchUp, inclusive, counts as a touch.
    if (std::any_of(events.begin(), events.end(), [](const CScriptedInput::CEvent& event) {
            return event.kind >= CScriptedInput::kTouchDown && event.kind <= CScriptedInput::kTouchUp;
        }))
        m_touch.SetAvailable(true);
    return false;
}

bool CEngineInput::BeginFrame(std::int64_t frame, std::uint32_t now) {
    m_frame = frame;
    for (const std::string& report : m_reports)
        m_engine.Log(1, "%s", report.c_str());
    m_reports.clear();
    // Returns true only when the script asked to quit on this frame; frames past the script's last
    // one apply nothing.
    if (!m_hasScript || !m_applyScript || frame > m_script.GetLastFrame())
        return false;
    m_scriptTarget->SetTime(now);
    m_script.ApplyFrame(static_cast<int>(frame), *m_scriptTarget);
    return m_scriptTarget->IsQuitRequested();
}

void CEngineInput::Update() {
    // Scale and offset are read from the stage's layout every frame, so mouse points follow a
    // resize.
    if (m_stage) {
        const CStageLayout& layout = m_stage->GetLayout();
        m_input.SetScale(layout.inputScale);
        m_input.SetOffset(layout.inputOffset.x, layout.inputOffset.y);
    }
    const std::uint32_t now = m_engine.Now();
    // The recogniser first, so that a long press it reports this frame is a key of this frame.
    m_touch.Update(now);
    m_input.Update(now);
    ApplyAutoClick();
    PublishTouchAvailability();
}

void CEngineInput::ApplyAutoClick() {
    // With a period of 30, frames 30, 60 and so on press the left button and frames 31, 61 and so
    // on release it; frame 0 and a period of 0 or less do nothing.
    if (m_autoClickPeriod <= 0 || m_frame <= 0)
        return;
    // Overrides answer whatever the focus and the mouse position are, so the click also counts unattended.
    if (m_frame % m_autoClickPeriod == 0)
        (void)m_input.SetOverride(kKeyLeftButton, kAutoClickDown);
    else if ((m_frame - 1) % m_autoClickPeriod == 0)
        (void)m_input.SetOverride(kKeyLeftButton, kAutoClickUp);
}

void CEngineInput::PublishTouchAvailability() {
    const int available = m_touch.IsAvailable() ? 1 : 0;
    CVelmoraVariables& variables = m_engine.Variables();
    // The variable is written only when the value changes.
    if (variables.GetInteger("s.windowstouch") != available)
        variables.SetInteger("s.windowstouch", available);
}

void CEngineInput::HideIdleCursor(std::uint32_t now) {
    if (m_cursorHide.Update(now))
        ShowCursor(false);
}

void CEngineInput::MouseMoved(std::uint32_t now) {
    if (m_cursorHide.OnMouseMoved(now))
        ShowCursor(true);
}

void CEngineInput::MoveMouse(TInputPoint<int> clientPoint) {
    m_input.SetMousePoint(clientPoint);
    if (m_warp)
        m_warp(clientPoint.x, clientPoint.y);
}

void CEngineInput::ShowCursor(bool show) {
    if (IEngineHost* host = m_engine.Host())
        host->ShowCursor(show);
}

void CEngineInput::SetCursorAutoHide(int milliseconds) {
    // The quiet period starts now, as if the mouse had just moved.
    m_cursorHide.SetDelay(milliseconds, std::max<std::uint32_t>(1, m_engine.Now()));
    // A delay of zero or less shows the cursor at once.
    if (milliseconds <= 0)
        ShowCursor(true);
}

bool CEngineInput::IsRoleDecided(int role) {
    return m_keyConfig->IsRoleDecidedNoAltEnter(m_input, role);
}

bool CEngineInput::IsRoleHeld(int role) {
    return m_keyConfig->IsRoleHeld(m_input, role);
}

} // namespace velmora
