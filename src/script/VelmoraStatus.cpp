// CVelmora: status changes, event handlers and their delivery, auto mode and the skip switches.
#include "script/Velmora.h"

#include "script/LayerEvent.h"

namespace velmora {

// Long-press detection is on only in click wait and only while auto mode is allowed.
void CVelmora::SetLongPress(std::int32_t status) {
    if (m_input)
        m_input->SetLongPressDetection(m_switches.autoModeAllowed && status == kStatusClickWait);
}

void CVelmora::RunLuaHook(ILuaService::EHook hook) {
    if (m_lua)
        m_lua->RunHook(hook);
}

void CVelmora::WriteGlobal(bool forced) {
    if (m_saves)
        m_saves->Save(std::string(), false, forced);
}

// No autosave happens while skipping; mode 2 writes autosave.dat, and any other mode passes an
// empty name.
void CVelmora::AutosaveStep() {
    if (!IsSkipping() && m_saves)
        m_saves->Save(m_switches.autosaveMode == 2 ? "autosave.dat" : std::string(), false, false);
}

// Any nonzero autosave mode writes autosave.dat here, and the save is always forced.
void CVelmora::FinalSave() {
    if (m_saves)
        m_saves->Save(m_switches.autosaveMode != 0 ? "autosave.dat" : std::string(), true, true);
}

void CVelmora::SetStatus(std::int32_t status) {
    // While a load is in progress the status is frozen; FinishLoadedStatus puts the saved one
    // back.
    if (m_caret.m_status == kStatusLoading)
        return;
    const std::int32_t previous = m_caret.m_status;
    // The previous status is kept so that RestoreStatus can return to it, one level deep.
    m_caret.m_previousStatus = previous;
    m_caret.m_status = status;
    SetLongPress(status);
    switch (status) {
    case kStatusRunning:
        // The click-wait-out hook runs only when the status goes from click wait to running.
        if (previous == kStatusClickWait)
            RunLuaHook(ILuaService::kHookClickWaitOut);
        // Going to running drops every wait condition the caret held.
        m_caret.ClearWaitConditions();
        if (m_messages)
            m_messages->ShowClickWaitGlyph(false);
        break;
    case kStatusClickWait:
        RunLuaHook(ILuaService::kHookClickWaitIn);
        AutosaveStep();
        break;
    case kStatusStopped:
        AutosaveStep();
        break;
    case kStatusHidden:
        RunEngineEvent(kEventHideIn);
        break;
    case kStatusBacklog:
        RunEngineEvent(kEventBacklogIn);
        break;
    case kStatusExit:
        WriteGlobal(true);
        break;
    default:
        break;
    }
}

// Unlike SetStatus, this switches status without hooks, events or autosave, and long-press
// detection is always turned off.
void CVelmora::EnterWait(std::int32_t status) {
    if (m_caret.m_status == kStatusLoading)
        return;
    m_caret.m_previousStatus = m_caret.m_status;
    m_caret.m_status = status;
    if (m_input)
        m_input->SetLongPressDetection(false);
}

// Unlike SetStatus, this has no loading guard. Deferred events run after the previous status is
// back, so they see it; the hide-out or backlog-out event follows, chosen by the state being left.
void CVelmora::RestoreStatus() {
    const std::int32_t leaving = m_caret.m_status;
    m_caret.m_status = m_caret.m_previousStatus;
    SetLongPress(m_caret.m_status);
    RunDeferredEvents();
    if (leaving == kStatusHidden)
        RunEngineEvent(kEventHideOut);
    else if (leaving == kStatusBacklog)
        RunEngineEvent(kEventBacklogOut);
}

void CVelmora::RunDeferredEvents() {
    std::vector<CScriptBlock> events;
    // Swapping the list out first means handlers deferred while these run go into a new list
    // instead of this loop.
    events.swap(m_deferredEvents);
    // Delivered in reverse, so the event deferred last runs first.
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        (void)RunEventHandler(*it);
}

void CVelmora::RunEngineEvent(EEngineEvent event) {
    if (!m_eventHandlers[event].Name().empty()) {
        // A copy is run so the handler stays intact even if running it changes the handler table.
        const CScriptBlock handler = m_eventHandlers[event];
        (void)RunEventHandler(handler);
    }
}

bool CVelmora::RunEventHandler(const CScriptBlock& handler) {
    // Returns true when there is no handler or the jump or call fails; a block with none of file,
    // label and handler does nothing and succeeds.
    if (handler.Name().empty())
        return true;
    const std::string* file = handler.FindParam("file");
    const std::string* label = handler.FindParam("label");
    const std::string* tag = handler.FindParam("handler");
    if (!file && !label) {
        if (!tag)
            return false;
        // Only a tag to run: the machine runs it from an empty caret and returns to exactly where it was.
        m_callStack.push_back(m_caret);
        if (m_switches.insideRclick)
            ++m_switches.rclickDepth;
        m_variables.PushScope();
        m_caret = CCaret();
    } else {
        const std::string script = file ? *file : std::string();
        const std::string target = label ? *label : std::string();
        const std::string* call = handler.FindParam("call");
        // A `call` parameter other than "0" makes a call that can be returned from; otherwise the
        // handler jumps.
        if (call && *call != "0" ? Call(script, target) : Jump(script, target))
            return true;
    }
    if (tag) {
        CScriptBlock block(*tag, handler.Params(), 0);
        Queue(std::move(block));
    }
    return false;
}

void CVelmora::DeliverLayerEvent(int kind, bool penetrating, const CScriptBlock& handler) {
    // While the avoid screen is shown, layer events are dropped, not deferred.
    if (m_switches.avoidShown)
        return;
    if (!penetrating && (kind == kEventClick || kind == kEventRollover)) {
        // Once the click or rollover flag is set, later non-penetrating events of that kind are
        // dropped while it stays set; penetrating ones always pass.
        bool& taken = kind == kEventClick ? m_clickTaken : m_rolloverTaken;
        if (taken)
            return;
        taken = true;
    }
    switch (m_caret.m_status) {
    case kStatusRunning:
    case kStatusClickWait:
    case kStatusStopped:
    case kStatusOwnWait:
        (void)RunEventHandler(handler);
        break;
    default:
        // In any other status, such as hidden, backlog or loading, the handler waits for
        // RestoreStatus.
        m_deferredEvents.push_back(handler);
        break;
    }
}

bool CVelmora::WindowButtonRequest(int request) {
    // Returns false when there is no window-button handler, or when avoid mode 1 blocks the
    // request, and true when mode 0 claims it or the handler runs successfully.
    if (m_eventHandlers[kEventWindowButton].Name().empty())
        return false;
    if (m_switches.avoidShown) {
        if (m_switches.avoidWindowButton == 0)
            return true;
        if (m_switches.avoidWindowButton == 1)
            return false;
        // Mode 2 closes the avoid screen and carries on; other modes carry on with it still shown.
        if (m_switches.avoidWindowButton == 2)
            SetAvoid(false);
    }
    switch (m_caret.m_status) {
    case kStatusHidden:
        RestoreStatus();
        if (m_display)
            m_display->SetLayersVisible(m_switches.hideLayers, true);
        if (m_messages)
            m_messages->ShowWindow();
        break;
    case kStatusBacklog:
        CloseBacklog();
        break;
    case kStatusVideo:
    case kStatusHttp:
    case kStatusDialog:
        // The subsystems that own these states close themselves when they exist; the status is left either way.
        RestoreStatus();
        break;
    default:
        if (m_display && m_display->IsTransitionRunning())
            m_display->EndTransition();
        break;
    }
    // The request number is stored before the handler runs, so the handler can read it.
    m_variables.SetInteger("s.status.windowbutton", request);
    const CScriptBlock handler = m_eventHandlers[kEventWindowButton];
    return !RunEventHandler(handler);
}

bool CVelmora::IsSkipping() const {
    // A nonzero debug skip target counts as skipping even when skipping is not allowed.
    return (m_switches.skipAllowed && (m_switches.commandSkip || m_switches.controlSkip)) || m_debugSkipTarget != 0;
}

void CVelmora::SetAutoMode(bool on, bool forced) {
    // `forced` bypasses only the allowed check when turning on; turning off is never blocked.
    if (on && !forced && !m_switches.autoModeAllowed)
        return;
    if (m_switches.autoMode == on)
        return;
    m_switches.autoMode = on;
    if (m_messages)
        m_messages->ShowAutoModeIndicator(on);
    m_variables.SetInteger("s.status.automode", on ? 1 : 0);
    // Leaving auto mode in click wait with no other wait condition sets the deadline to 0, so the
    // wait then needs a click.
    if (!on && m_caret.m_status == kStatusClickWait && !m_caret.HasWaitCondition())
        m_caret.m_deadline = 0;
    RunEngineEvent(on ? kEventAutoModeIn : kEventAutoModeOut);
}

void CVelmora::SetCommandSkip(bool on, bool forced) {
    if (on && !forced && !m_switches.skipAllowed)
        return;
    if (m_switches.commandSkip == on)
        return;
    m_switches.commandSkip = on;
    m_variables.SetInteger("s.status.commandskip", on ? 1 : 0);
    RunEngineEvent(on ? kEventCommandSkipIn : kEventCommandSkipOut);
}

void CVelmora::SetControlSkip(bool on) {
    if (on && !m_switches.skipAllowed)
        return;
    if (m_switches.controlSkip == on)
        return;
    m_switches.controlSkip = on;
    m_variables.SetInteger("s.status.controlskip", on ? 1 : 0);
    RunEngineEvent(on ? kEventControlSkipIn : kEventControlSkipOut);
}

void CVelmora::SetSkipAllowed(bool allowed) {
    // Disallowing turns both skips off, running their out events.
    m_switches.skipAllowed = allowed;
    if (!allowed) {
        SetCommandSkip(false, true);
        SetControlSkip(false);
    }
}

void CVelmora::SetAvoid(bool on) {
    if (m_switches.avoidShown == on)
        return;
    m_switches.avoidShown = on;
    // Showing the avoid screen also pauses all sound, and hiding it unpauses.
    if (m_display)
        m_display->ShowAvoidScreen(m_switches.avoidFile, on);
    if (m_sound)
        m_sound->PauseAll(on);
    m_variables.SetInteger("s.status.avoid", on ? 1 : 0);
}

} // namespace velmora

namespace velmora {

void CVelmora::EndOwnWait() {
    if (m_caret.m_status == kStatusOwnWait)
        SetStatus(kStatusRunning);
    else if (m_caret.m_previousStatus == kStatusOwnWait)
        // The wait was interrupted (backlog, hidden window): leaving that state must not return to it.
        m_caret.m_previousStatus = kStatusRunning;
}

const CScriptBlock* CVelmora::NextBlock() const {
    if (!m_caret.m_pending.empty())
        return &m_caret.m_pending.front();
    const std::shared_ptr<const CCachedScript> script = CurrentScript();
    const std::int32_t index = m_caret.m_index;
    if (!script || index < 0 || static_cast<std::size_t>(index) >= script->m_blocks.size())
        return nullptr;
    // m_current holds the script while the caret is in it, so the block outlives this call.
    return &script->m_blocks[static_cast<std::size_t>(index)];
}

void CVelmora::SetKeyHandler(int key, bool repeating, const CScriptBlock& handler) {
    (repeating ? m_repeatKeyHandlers : m_keyHandlers)[key] = handler;
}

void CVelmora::RemoveKeyHandlers(int key) {
    m_keyHandlers.erase(key);
    m_repeatKeyHandlers.erase(key);
}

const CScriptBlock* CVelmora::FindKeyHandler(int key, bool repeating) const {
    const CKeyHandlers& handlers = repeating ? m_repeatKeyHandlers : m_keyHandlers;
    const auto it = handlers.find(key);
    return it == handlers.end() ? nullptr : &it->second;
}

void CVelmora::AllowAutoMode(bool allowed) {
    m_switches.autoModeAllowed = allowed;
    if (!allowed && m_switches.autoMode)
        SetAutoMode(false, true);
}

void CVelmora::SetAutoModeSoundChannels(std::vector<std::string> channels) {
    m_switches.autoModeChannels = std::move(channels);
}

void CVelmora::SetHideLayers(std::vector<std::string> layers) {
    m_switches.hideLayers = std::move(layers);
}

void CVelmora::SetAvoidScreen(std::string file, std::int32_t windowButton) {
    m_switches.avoidFile = std::move(file);
    m_switches.avoidWindowButton = windowButton;
}

void CVelmora::Request(ERequest request) {
    switch (request) {
    case kRequestRightClick:
        // Only flags are set here; ApplySaveState keeps them across a load.
        m_switches.rclickRequest = true;
        break;
    case kRequestHide:
        m_switches.hideRequest = true;
        break;
    case kRequestBacklog:
        m_switches.backlogRequest = true;
        break;
    }
}

} // namespace velmora
