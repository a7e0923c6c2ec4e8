// The player controls: text entry, the dialog and sliders, their tags and their share of the window's events.
#include "controls/Controls.h"

#include "controls/ControlDrawing.h"
#include "controls/ControlMessages.h"
#include "controls/UISlider.h"
#include "display/Stage.h"
#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "input/TextEntry.h"
#include "platform/PlatformEvent.h"
#include "script/IEngineModes.h"
#include "script/IScriptMachine.h"
#include "script/IScriptReport.h"
#include "script/Status.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/MessageLayers.h"
#include "variables/VelmoraVariables.h"

#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

// Key codes that HandleEvent compares with event.virtualKey: a KeyDown of either sets the matching
// held flag, and its KeyUp clears it.
constexpr int kVirtualShift = 16;
constexpr int kVirtualControl = 17;

} // namespace

// Draws the edit box and the dialog above everything else, and keeps the controls in step with the engine each frame.
class CControls::COverlay : public CDisplayObject {
public:
    // The overlay keeps only a reference to its owner, so the owner's destructor takes it off the
    // stage's top slot before the owner's members go.
    explicit COverlay(CControls& owner) : m_owner(owner) {}
    // Frame runs first, so a dialog whose wait was taken away is cancelled before it is updated.
    // m_dialog needs no null check because the constructor creates it and nothing replaces it.
    void OnUpdate(const CMatrix2D& world, float alpha, int) override {
        m_owner.Frame();
        if (m_owner.m_field)
            m_owner.m_field->Update(world, alpha);
        m_owner.m_dialog->Update(world, alpha);
    }
    // The edit box is drawn before the dialog, so an open dialog covers it.
    void OnDraw(const CMatrix2D& world, float alpha, int) override {
        if (m_owner.m_field)
            m_owner.m_field->Draw(world, alpha);
        m_owner.m_dialog->Draw(world, alpha);
    }

private:
    CControls& m_owner;
};

// The dialog is created once here. Making the overlay the stage's top object is what makes Frame,
// and with it CancelAbandonedDialog, run each frame.
CControls::CControls(const CTagContext& context, CStage& stage, CMessageLayers& messages, CControlServices services,
                     CControlStyle style)
    : m_context(context), m_stage(stage), m_messages(messages), m_services(std::move(services)),
      m_style(std::move(style)), m_dialog(std::make_shared<CDialog>(stage.GetRenderer(), m_style)),
      m_overlay(std::make_shared<COverlay>(*this)) {
    m_stage.SetTopObject(m_overlay);
}

// The window may be gone already: text input ends with it.
CControls::~CControls() {
    // Take the overlay, which refers back to this object, off the stage while the members it uses
    // still exist.
    m_stage.SetTopObject(nullptr);
}

// Every handler captures this and ignores its bool argument. uidel removes whatever slider stored
// under the same id.
void CControls::Register() {
    // ime [type=field left top width height] [default] [varname]
    m_context.tags.Add("ime", {"type", "left", "top", "width", "height", "default", "varname"},
                       [this](const CScriptBlock& block, bool) { ImeTag(block); });
    // dialog [varname] [textfield [textfieldsize]] [message] [title]
    m_context.tags.Add("dialog", {"varname", "textfield", "textfieldsize", "message", "title"},
                       [this](const CScriptBlock& block, bool) { DialogTag(block); });
    // slider x y (width|height) background_path controller_path var_min var_max var_name id
    m_context.tags.Add(
        "slider",
        {"x", "y", "width", "height", "background_path", "controller_path", "var_min", "var_max", "var_name", "id"},
        [this](const CScriptBlock& block, bool) { Slider(block); });
    // uidel id
    m_context.tags.Add("uidel", {"id"},
                       [this](const CScriptBlock& block, bool) { m_stage.GetOverlays().erase(ParamInt(block, "id")); });
}

// Turns window pixels into game coordinates by taking away the offset and then scaling. For
// example, with offset (80, 0) and scale 0.5, window point (280, 100) becomes (100, 50).
// PlaceCaret applies the inverse.
TPoint<float> CControls::ToGame(int x, int y) const {
    const CStageLayout& layout = m_stage.GetLayout();
    return {(static_cast<float>(x) - layout.inputOffset.x) * layout.inputScale,
            (static_cast<float>(y) - layout.inputOffset.y) * layout.inputScale};
}

// The default text is converted from the process character code to UTF-8 for the controls. Each
// change is converted back and written to varname; with no varname, changes are dropped.
void CControls::ImeTag(const CScriptBlock& block) {
    const int charCode = GetProcessCharCode();
    const std::string initial = ToUtf8(ParamText(block, "default"), charCode);
    const std::string variable = ParamText(block, "varname");
    CVelmoraVariables& variables = m_context.variables;
    const auto onChange = [&variables, variable, charCode](const std::string& utf8) {
        if (!variable.empty())
            variables.SetString(variable, FromUtf8(utf8, charCode));
    };
    // Any earlier entry is dropped without its decide handler. Clearing m_entryEnding lets the new
    // entry's decide reach EndEntry.
    m_ime.reset();
    m_field.reset();
    m_entryEnding = false;
    // type=field gives an edit box in the given rectangle. Any other type, or none, starts the
    // input method on the current message layer with the default text.
    if (ParamText(block, "type") == "field") {
        m_field = std::make_shared<CTextField>(m_stage.GetRenderer(), m_style);
        m_field->SetClipboard(m_services.readClipboard, m_services.writeClipboard);
        // Create returns true when it fails. In that case nothing waits and text input is left as
        // it was.
        if (m_field->Create(ParamInt(block, "left"), ParamInt(block, "top"), ParamInt(block, "width"),
                            ParamInt(block, "height"), initial, m_context.machine.Now())) {
            // Without a box nothing could end the entry: the script goes on as if it had been left empty.
            m_context.report.Error(1, block, "%s", kControlParameterError);
            m_field.reset();
            return;
        }
        m_field->SetOnChange(onChange);
        // Deciding, in either kind of entry, ends the entry through EndEntry.
        m_field->SetOnDecide([this] { EndEntry(); });
    } else {
        m_ime = std::make_unique<CIme>();
        m_ime->SetOnChange(onChange);
        m_ime->SetOnDecide([this] { EndEntry(); });
        m_ime->Start(m_messages.Current().layer, initial);
    }
    // During loading the status is left alone. Otherwise the script waits in its own status until
    // EndEntry restores it.
    if (m_context.machine.Status() != kStatusLoading)
        m_context.machine.EnterWait(kStatusOwnWait);
    // The window's text input is switched on only on the change from off to on. m_textInputOn is
    // shared by the entry and the dialog's field.
    if (m_services.textInput && !m_textInputOn)
        m_services.textInput(true);
    m_textInputOn = true;
    // Gives the window the caret position at once, so the candidate window opens at the new entry.
    PlaceCaret();
}

// A second decide before the deferred destroy has run returns here, so the status is restored only
// once per entry.
void CControls::EndEntry() {
    if (m_entryEnding)
        return;
    m_entryEnding = true;
    // The objects are gone at the next frame, never from inside their own handlers.
    const auto destroy = [this] {
        m_ime.reset();
        m_field.reset();
        m_entryEnding = false;
        // Text input stays on while the dialog is open, because its field may still be typing. The
        // flag then simply follows the dialog.
        if (m_textInputOn && m_services.textInput && !m_dialog->IsOpen())
            m_services.textInput(false);
        m_textInputOn = m_dialog->IsOpen();
    };
    // With no defer service, destroy runs at once, inside the handler that called EndEntry.
    if (m_services.defer)
        m_services.defer(destroy);
    else
        destroy();
    // The status is restored now, not at the deferred destroy, so the script can go on in the same
    // step.
    m_context.machine.RestoreStatus();
}

void CControls::DialogTag(const CScriptBlock& block) {
    // While debug skipping, the tag does nothing, and the dialog's variables are not set.
    if (m_context.modes.IsDebugSkipping())
        return;
    // A window button's handler may ask again before the abandoned dialog has been seen to.
    CancelAbandonedDialog();
    const int charCode = GetProcessCharCode();
    m_dialogVariable = ParamText(block, "varname");
    m_dialogTextVariable = ParamText(block, "textfield");
    // The limit only matters when there is a text variable, and a negative size counts as 0.
    m_dialogLimit = m_dialogTextVariable.empty() ? 0 : std::max(0, ParamInt(block, "textfieldsize"));
    if (m_services.resetInput)
        m_services.resetInput();
    if (m_services.touchEnabled)
        m_services.touchEnabled(false);
    // Remembered so CancelAbandonedDialog can tell a dialog that lost its wait from one opened
    // during loading, which never waited.
    m_dialogWaits = m_context.machine.Status() != kStatusLoading;
    if (m_dialogWaits)
        m_context.machine.EnterWait(kStatusDialog);
    const bool textField = !m_dialogTextVariable.empty();
    // Show returns true when it cannot open: a dialog already open, a zero-sized screen or no
    // renderer. The Cancel button is offered only when varname is given. Either button answers
    // through DialogAnswered.
    if (m_dialog->Show(
            m_stage.GetLogicalWidth(), m_stage.GetLogicalHeight(), ToUtf8(ParamText(block, "title"), charCode),
            ToUtf8(ParamText(block, "message"), charCode), !m_dialogVariable.empty(), textField,
            [this](bool ok, const std::string& utf8) { DialogAnswered(ok, utf8); }, m_context.machine.Now())) {
        // A dialog that cannot open would hold the script for ever: it counts as cancelled.
        m_context.report.Error(1, block, "%s", kDialogOpenError);
        // Going through DialogAnswered sets the answer to 0 and the text variable from an empty
        // string, turns touch back on and restores the dialog status.
        DialogAnswered(false, std::string());
        return;
    }
    // The dialog has a field only when the textfield parameter is given, and only then is text
    // input needed.
    if (m_dialog->Field()) {
        m_dialog->Field()->SetClipboard(m_services.readClipboard, m_services.writeClipboard);
        if (m_services.textInput && !m_textInputOn)
            m_services.textInput(true);
        m_textInputOn = true;
        PlaceCaret();
    }
}

// The answer is 1 for OK and 0 otherwise. The text is converted back to the process character code
// and then cut to m_dialogLimit characters.
void CControls::DialogAnswered(bool ok, const std::string& utf8) {
    const int charCode = GetProcessCharCode();
    CVelmoraVariables& variables = m_context.variables;
    if (!m_dialogVariable.empty())
        variables.SetInteger(m_dialogVariable, ok ? 1 : 0);
    if (!m_dialogTextVariable.empty())
        variables.SetString(
            m_dialogTextVariable,
            CTextEntry::CutToCharacters(FromUtf8(utf8, charCode), static_cast<std::size_t>(m_dialogLimit), charCode));
    if (m_services.touchEnabled)
        m_services.touchEnabled(true);
    // Text input is switched off only when no ime or edit box entry still needs it.
    if (m_textInputOn && !m_ime && !m_field) {
        if (m_services.textInput)
            m_services.textInput(false);
        m_textInputOn = false;
    }
    // The status is restored only if it is still the dialog's. After a window button took it, or
    // during loading, there is nothing to give back.
    if (m_context.machine.Status() == kStatusDialog)
        m_context.machine.RestoreStatus();
}

void CControls::Slider(const CScriptBlock& block) {
    CUISlider::CSetup setup;
    // Non-numeric text parses as 0. An infinite or NaN coordinate resets both x and y to 0.
    setup.x = std::strtof(ParamText(block, "x").c_str(), nullptr);
    setup.y = std::strtof(ParamText(block, "y").c_str(), nullptr);
    if (!std::isfinite(setup.x) || !std::isfinite(setup.y))
        setup.x = setup.y = 0;
    // width wins when both are given. With neither, the setup keeps its own defaults.
    if (block.HasParam("width"))
        setup.width = ParamInt(block, "width");
    else if (block.HasParam("height"))
        setup.height = ParamInt(block, "height");
    setup.minimum = ParamInt(block, "var_min");
    setup.maximum = ParamInt(block, "var_max");
    const std::string variable = ParamText(block, "var_name");
    CVelmoraVariables& variables = m_context.variables;
    // The slider starts at the variable's current value. Each slide writes straight back through
    // the reference to the context's variables.
    setup.now = variables.GetInteger(variable);
    setup.backgroundPath = ParamText(block, "background_path");
    setup.controllerPath = ParamText(block, "controller_path");
    setup.onSlide = [&variables, variable](int value) { variables.SetInteger(variable, value); };
    auto slider = std::make_shared<CUISlider>(m_stage.GetRenderer(), m_stage.GetLoaders());
    // Setup returns true on bad parameters, and then the slider is not stored.
    if (slider->Setup(setup)) {
        m_context.report.Error(1, block, "%s", kControlParameterError);
        return;
    }
    // Assigning through [] replaces any slider already stored under the same id.
    m_stage.GetOverlays()[ParamInt(block, "id")] = slider;
}

void CControls::Frame() {
    CancelAbandonedDialog();
}

// A window button can take the dialog status back while the dialog is open (its handler runs at once). Such a dialog
// counts as cancelled, as one that could not open does: its variables are set, touch and text input end with it.
void CControls::CancelAbandonedDialog() {
    // Cancel answers false through DialogAnswered. Since the status is no longer the dialog's,
    // that call does not restore it.
    if (m_dialog->IsOpen() && m_dialogWaits && m_context.machine.Status() != kStatusDialog)
        m_dialog->Cancel();
}

// The caret goes to the first of these that exists: the dialog's field, the edit box, then the
// input method's target. With none of them, the window is told nothing.
void CControls::PlaceCaret() {
    if (!m_services.caretRect)
        return;
    float x = 0, top = 0, bottom = 0;
    if (m_dialog->IsOpen() && m_dialog->Field()) {
        CTextField& field = *m_dialog->Field();
        x = field.CaretX();
        top = static_cast<float>(field.GetY());
        bottom = static_cast<float>(field.GetY()) + field.GetHeight();
    } else if (m_field) {
        x = m_field->CaretX();
        top = static_cast<float>(m_field->GetY());
        bottom = static_cast<float>(m_field->GetY()) + m_field->GetHeight();
    } else if (m_ime && m_ime->GetTarget()) {
        // Where the composition begins: the candidate window opens below what is being composed and stays there
        // while the composition grows.
        const TRect<float>& end = m_ime->CompositionStart();
        const CFontProperty& property = m_ime->GetTarget()->Property();
        x = property.left + end.GetLeft();
        top = property.top + end.GetTop();
        bottom = top + end.GetHeight();
    } else {
        return;
    }
    const CStageLayout& layout = m_stage.GetLayout();
    // Maps game coordinates back to window pixels by dividing by the scale, adding the offset and
    // rounding. A zero scale counts as 1. For example, with scale 0.5 and x offset 80, caret x 100
    // becomes 280. The height is at least 1 pixel.
    const float scale = layout.inputScale != 0 ? layout.inputScale : 1.0f;
    const auto window = [&](float value, float offset) {
        return static_cast<int>(std::lround(value / scale + offset));
    };
    const int left = window(x, layout.inputOffset.x);
    const int windowTop = window(top, layout.inputOffset.y);
    m_services.caretRect(left, windowTop, 1, std::max(1, window(bottom, layout.inputOffset.y) - windowTop));
}

// True means the text was consumed. An open dialog takes all text even when its field is absent or
// unfocused. A refusal from the control is only logged.
bool CControls::HandleText(const std::string& text) {
    bool refused = false;
    if (m_dialog->IsOpen())
        refused = m_dialog->OnText(text);
    else if (m_field)
        refused = m_field->OnText(text);
    else if (m_ime && m_ime->IsActive())
        refused = m_ime->OnText(text);
    else
        return false;
    if (refused)
        m_context.report.Log(1, "%s", kInvalidTextLog);
    PlaceCaret();
    return true;
}

// Routed in the same order as HandleText. The cursor comes from the event's editStart.
bool CControls::HandleComposition(const std::string& text, int cursor) {
    bool refused = false;
    if (m_dialog->IsOpen())
        refused = m_dialog->OnComposition(text, cursor);
    else if (m_field)
        refused = m_field->OnComposition(text, cursor);
    else if (m_ime && m_ime->IsActive())
        refused = m_ime->OnComposition(text, cursor);
    else
        return false;
    if (refused)
        m_context.report.Log(1, "%s", kInvalidTextLog);
    PlaceCaret();
    return true;
}

bool CControls::HandleEvent(const CPlatformEvent& event) {
    const std::uint32_t now = m_context.machine.Now();
    // Shift and Ctrl count whether the event carries them or the keys were seen going down (scripted input).
    if (event.type == EventType::KeyDown || event.type == EventType::KeyUp) {
        const bool down = event.type == EventType::KeyDown;
        if (event.virtualKey == kVirtualShift)
            m_shiftHeld = down;
        else if (event.virtualKey == kVirtualControl)
            m_controlHeld = down;
    }
    // The event's own modifier bits are OR-ed with the held flags, so either source can set Shift
    // or Ctrl.
    const std::uint32_t modifiers = event.modifiers | (m_shiftHeld ? kModShift : 0u) | (m_controlHeld ? kModCtrl : 0u);
    const bool shift = (modifiers & kModShift) != 0;
    switch (event.type) {
    case EventType::TextInput:
        return HandleText(event.text);
    case EventType::TextEditing:
        return HandleComposition(event.text, event.editStart);
    case EventType::KeyDown: {
        bool taken = false;
        // An open dialog takes every key. The edit box also swallows any key code at or above 0x20
        // that it did not use. The input method does the same unless Alt is held, so those keys
        // never reach the game.
        if (m_dialog->IsOpen())
            taken = m_dialog->OnKey(event.virtualKey, modifiers, now);
        else if (m_field)
            taken = m_field->OnKey(event.virtualKey, modifiers, now) || event.virtualKey >= 0x20;
        else if (m_ime && m_ime->IsActive())
            taken = m_ime->OnKey(event.virtualKey) || (event.virtualKey >= 0x20 && !event.Alt());
        if (taken)
            PlaceCaret();
        return taken;
    }
    case EventType::KeyUp:
        // Releases always reach the key table, so no key stays held that went down before the entry began.
        return false;
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp:
    case EventType::MouseMove: {
        // Mouse positions are converted to game coordinates, and only the left button counts.
        const TPoint<float> at = ToGame(event.x, event.y);
        const bool left = event.button == kMouseLeft;
        if (m_dialog->IsOpen()) {
            if (event.type == EventType::MouseButtonDown && left)
                m_dialog->OnMouseDown(at.x, at.y, shift, now);
            else if (event.type == EventType::MouseButtonUp && left)
                m_dialog->OnMouseUp(at.x, at.y, now);
            else if (event.type == EventType::MouseMove)
                m_dialog->OnMouseMove(at.x, at.y);
            // The game behind a modal dialog sees no presses (releases still reach it, as above).
            return event.type == EventType::MouseButtonDown;
        }
        // With no dialog and no edit box, the mouse belongs to the game.
        if (!m_field)
            return false;
        // A press goes to the game unless the edit box claims it. Releases and moves always reach
        // the game as well.
        if (event.type == EventType::MouseButtonDown && left)
            return m_field->OnMouseDown(at.x, at.y, shift);
        if (event.type == EventType::MouseButtonUp && left)
            m_field->OnMouseUp();
        else if (event.type == EventType::MouseMove)
            m_field->OnMouseMove(at.x, at.y);
        return false;
    }
    default:
        return false;
    }
}

} // namespace velmora
