// CVelmora: the per-frame step and the script machine that executes blocks until the script has to wait.
#include "script/Velmora.h"

#include "script/KeyIndex.h"

namespace velmora {

// With no input service no role ever fires, so every role check in the step and the polls comes
// out false.
bool CVelmora::RoleFires(int role) const {
    return m_input && m_input->IsRoleDecided(role);
}

// The services update first, then deferred calls and the Lua enter-frame hook run; only after that
// can key roles stop auto mode or command skip, switch control skip, or toggle the avoid screen.
// Each of those branches that returns ends the frame before the script machine runs. Input is not
// updated while the status is the dialog status.
void CVelmora::Step(std::uint32_t now) {
    m_now = now;
    if (m_display)
        m_display->AdvanceTweens(now);
    if (m_caret.m_status != kStatusDialog && m_input)
        m_input->Update();
    if (m_display)
        m_display->Update(now);
    m_clickTaken = false;
    m_rolloverTaken = false;
    if (m_sound)
        m_sound->Update();
    if (m_net)
        m_net->Frame();
    else if (m_log.Mode() == CEngineLog::kModeLink)
        (void)m_log.TakeLinkBuffer(); // no debugger link exists to receive it

    // Swapping first means calls queued while these run land in the emptied member and wait for
    // the next frame, and the loop never walks a vector that is growing.
    std::vector<std::function<void()>> calls;
    calls.swap(m_deferredCalls);
    for (const auto& call : calls)
        call();

    RunLuaHook(ILuaService::kHookEnterFrame);
    if (m_sound)
        m_sound->ApplyVolumeVariables(m_variables);
    if (m_input)
        m_input->HideIdleCursor(now);
    // Stopping auto mode or command skip uses up the frame, so the same key press cannot also
    // release a click wait in this frame.
    if (m_switches.autoMode && RoleFires(m_switches.autoStopByClick ? kRoleAutoModeStopByClick : kRoleAutoModeStop)) {
        SetAutoMode(false, true);
        return;
    }
    if (m_switches.commandSkip && RoleFires(kRoleCommandSkipStop)) {
        SetCommandSkip(false, true);
        return;
    }
    // Control skip follows the key every frame: releasing the key always turns it off, but holding
    // it turns it on only where skipping is allowed.
    const bool controlHeld = m_input && m_input->IsRoleHeld(kRoleControlSkip);
    if (m_switches.controlSkip && !controlHeld)
        SetControlSkip(false);
    else if (!m_switches.controlSkip && controlHeld && m_switches.skipAllowed)
        SetControlSkip(true);
    // The avoid screen exists only when an avoid file is set; while it is shown each frame returns
    // here, so the script stays frozen until the hide role fires.
    if (!m_switches.avoidFile.empty()) {
        if (!m_switches.avoidShown && RoleFires(kRoleAvoidShow)) {
            SetAvoid(true);
            return;
        }
        if (m_switches.avoidShown) {
            if (RoleFires(kRoleAvoidHide))
                SetAvoid(false);
            return;
        }
    }
    RunScriptMachine();
}

// Runs blocks until the script waits, ends or reaches the per-frame block limit. `waitPolled` lets
// a click, stop or own wait be polled at most once per frame; when a released wait is followed by
// a new wait, the frame ends. For example, with a limit of 1000, the 1001st pass through the
// running case logs and returns, and the caret resumes in the next frame.
void CVelmora::RunScriptMachine() {
    bool waitPolled = false;
    std::size_t executed = 0;
    for (;;) {
        switch (m_caret.m_status) {
        case kStatusRunning: {
            if (executed >= m_frameBlockLimit) {
                Log(1, "1フレームで %zu 個のブロックを待機なしで実行したため、このフレームを終了します。", executed);
                return;
            }
            ++executed;
            const int step = ExecuteNext();
            if (step == kStepEnded || m_caret.m_status == kStatusExit)
                return;
            // A return (typically from a handler-only event) gives back a wait that has not been polled yet.
            if (step == kStepReturned)
                break;
            // A new wait is first polled in the next frame, except while a debug skip runs through waits.
            if (m_caret.m_status != kStatusRunning && m_debugSkipTarget == 0)
                return;
            break;
        }
        case kStatusClickWait:
        case kStatusStopped:
        case kStatusOwnWait:
            if (m_debugSkipTarget != 0) {
                // A debug skip passes over waits by forcing the running status, and ends once the
                // caret reaches the target index or the script stops.
                if (m_caret.m_index >= m_debugSkipTarget || m_caret.m_status == kStatusStopped) {
                    EndDebugSkip();
                    return;
                }
                SetStatus(kStatusRunning);
                break;
            }
            if (waitPolled)
                return;
            waitPolled = true;
            if (!PollWait())
                return;
            break;
        // These waits are polled once and the frame ends whatever the poll did.
        case kStatusEffectWait:
            PollEffectWait();
            return;
        case kStatusHidden:
            PollHidden();
            return;
        case kStatusBacklog:
            PollBacklog();
            return;
        case kStatusHttp:
            // An HTTP wait cannot be skipped through, so it ends a debug skip instead.
            if (m_debugSkipTarget != 0)
                EndDebugSkip();
            else if (m_net && m_net->PollHttp())
                RestoreStatus();
            return;
        default:
            // Statuses 7 and 9 are served by the video and dialog subsystems; 13 and 14 are frozen.
            if (m_debugSkipTarget != 0 && m_caret.m_status != kStatusExit)
                EndDebugSkip();
            return;
        }
    }
}

// True only when the caret sits in a click wait or stop with no deadline, no wait condition, no
// pending blocks, no deferred calls, no enter-frame hook, no auto mode, skipping or debug skip, no
// queued menu, hide or backlog request, and the text fully shown. In that state only user input
// can move the script.
bool CVelmora::WaitsOnlyForInput() const {
    const std::int32_t status = m_caret.m_status;
    if ((status != kStatusClickWait && status != kStatusStopped) || m_caret.m_deadline != 0 ||
        m_caret.HasWaitCondition() || !m_caret.m_pending.empty() || !m_deferredCalls.empty() ||
        (m_lua && m_lua->HasHook(ILuaService::kHookEnterFrame)) || m_switches.autoMode || IsSkipping() ||
        m_debugSkipTarget != 0)
        return false;
    if (m_switches.rclickRequest || m_switches.hideRequest || m_switches.backlogRequest)
        return false;
    return !m_messages || m_messages->IsTextShown();
}

// Pending blocks run before the block at the caret. Past the last block, Return is tried: a true
// result ends the script (status exit unless a load is under way), and a false one resumes a
// caller's caret.
int CVelmora::ExecuteNext() {
    if (!m_caret.m_pending.empty()) {
        const CScriptBlock block = std::move(m_caret.m_pending.front());
        m_caret.m_pending.pop_front();
        Execute(block, false);
        return kStepExecuted;
    }
    // Holding the script keeps its blocks alive even when a tag empties the cache.
    const std::shared_ptr<const CCachedScript> script = CurrentScript();
    const std::int32_t index = m_caret.m_index;
    if (script && index >= 0 && static_cast<std::size_t>(index) < script->m_blocks.size()) {
        const CScriptBlock& block = script->m_blocks[static_cast<std::size_t>(index)];
        const std::size_t depth = m_callStack.size();
        MarkRead(block);
        // An unread block can end command skip, and that event's handler can move the caret. The caret it left
        // still points at this block, so the block runs once, when the script comes back to it.
        if (m_callStack.size() != depth || m_caret.m_index != index || CurrentScript() != script)
            return kStepExecuted;
        // The caret moves past the block before it runs, so a block that jumps or calls sets the
        // caret itself and nothing advances it afterwards.
        m_caret.m_index = index + 1;
        Execute(block, false);
        return kStepExecuted;
    }
    if (Return()) {
        if (m_caret.m_status != kStatusLoading)
            SetStatus(kStatusExit);
        return kStepEnded;
    }
    return kStepReturned;
}

// Read indices are kept per script name, and a pointer to the current script's set is refreshed
// when the script name changes. `s.status.alreadyread` is written only when it changes. For
// example, the first visit to block 5 inserts it and sets the variable to 0 if it was 1; a later
// visit sets it to 1. Blocks named "alreadyread" are not counted.
void CVelmora::MarkRead(const CScriptBlock& block) {
    if (!m_switches.alreadyReadTracking || block.Name() == "alreadyread")
        return;
    if (!m_currentRead || m_currentReadName != m_caret.m_script) {
        m_currentRead = &m_alreadyRead[m_caret.m_script];
        m_currentReadName = m_caret.m_script;
    }
    const std::int32_t index = m_caret.m_index;
    const CVariant* status = m_variables.Find("s.status.alreadyread");
    const bool wasRead = status && status->AsInteger() != 0;
    if (!m_currentRead->Contains(index)) {
        // Reaching an unread block stops command skip unless skipping unread text is allowed.
        if (!m_switches.skipUnreadAllowed)
            SetCommandSkip(false, true);
        m_currentRead->Insert(index);
        if (wasRead)
            m_variables.SetInteger("s.status.alreadyread", 0);
    } else if (!wasRead) {
        m_variables.SetInteger("s.status.alreadyread", 1);
    }
}

// Returns true when the wait is released and the script may run on in this frame; false ends the
// frame.
bool CVelmora::PollWait() {
    const std::int32_t status = m_caret.m_status;
    if (status == kStatusClickWait || status == kStatusStopped) {
        switch (PollWaitKeys()) {
        case kKeysEndFrame:
            return false;
        case kKeysPollAgain:
            return true;
        default:
            break;
        }
        // A key handler or menu request that changed the status has left this wait, so the frame
        // ends rather than polling a wait that no longer applies.
        if (m_caret.m_status != status)
            return false;
    }
    if (status == kStatusClickWait) {
        const bool textShown = !m_messages || m_messages->IsTextShown();
        // Advancing while text is still appearing completes the text and keeps the wait. Either
        // way `s.clickskip` records that a click cut something short.
        if (RoleFires(kRoleAdvance) || IsSkipping()) {
            if (textShown) {
                if (m_caret.HasWaitCondition())
                    m_variables.SetInteger("s.clickskip", 1);
                SetStatus(kStatusRunning);
                return true;
            }
            m_messages->CompleteText();
            m_variables.SetInteger("s.clickskip", 1);
        }
        if (!m_caret.HasWaitCondition() && (!m_messages || m_messages->IsTextShown())) {
            if (m_messages)
                m_messages->ShowClickWaitGlyph(true);
            // Auto mode sets the deadline once per wait: now plus `s.automodewait`, with negatives
            // clamped to 0, and never 0 itself, because 0 means no deadline. For example, now=1000
            // and a wait of 2000 give 3000.
            if (m_switches.autoMode && m_caret.m_deadline == 0) {
                const std::int32_t wait = std::max(0, m_variables.GetInteger("s.automodewait"));
                m_caret.m_deadline = std::max<std::uint32_t>(1, m_now + static_cast<std::uint32_t>(wait));
            }
        }
    }
    // The strict comparison releases the wait in the first frame after the deadline. In auto mode,
    // any listed sound channel still playing holds the wait past its deadline.
    if (m_caret.m_deadline != 0 && m_caret.m_deadline < m_now) {
        bool held = false;
        if (m_switches.autoMode && m_sound) {
            for (const std::string& channel : m_switches.autoModeChannels)
                held = held || m_sound->IsChannelPlaying(channel);
        }
        if (!held) {
            SetStatus(kStatusRunning);
            return true;
        }
    }
    // Only one condition is checked, in the order text, page clear, sound, video; a missing
    // service counts as finished.
    bool ended = false;
    if (m_caret.m_waitText)
        ended = !m_messages || m_messages->IsTextShown();
    else if (m_caret.m_waitPageClear)
        ended = !m_messages || m_messages->IsPageClearFinished();
    else if (m_caret.m_waitSound)
        ended = !m_sound || !m_sound->IsHandlePlaying(m_caret.m_soundHandle);
    else if (m_caret.m_waitVideo)
        ended = !m_display || !m_display->IsVideoPlaying(m_caret.m_videoLayer);
    if (ended) {
        SetStatus(kStatusRunning);
        return true;
    }
    return false;
}

// Each handler table is copied before the loop, so a handler that rebinds keys cannot invalidate
// the iteration. Plain handlers fire on a decided key and repeating ones on a pushed key; a
// handler that returns false ends the frame.
int CVelmora::PollWaitKeys() {
    if (m_input) {
        for (bool repeating : {false, true}) {
            const CKeyHandlers handlers = repeating ? m_repeatKeyHandlers : m_keyHandlers;
            for (const auto& [key, handler] : handlers) {
                const bool fires = repeating ? m_input->IsKeyPushed(key) : m_input->IsKeyDecided(key);
                if (fires && !RunEventHandler(handler))
                    return kKeysEndFrame;
            }
        }
    }
    if (m_switches.insideRclick) {
        if (RoleFires(kRoleMenuLeave) || m_switches.rclickRequest) {
            m_switches.rclickRequest = false;
            // Leaving the right-click menu keeps returning while inside the menu at positive
            // depth, then jumps to the label leave in the menu file; a nonzero result from Jump
            // means the label was not found.
            while (m_switches.insideRclick && m_switches.rclickDepth > 0 && !Return()) {
            }
            if (Jump(m_switches.rclickFile, "leave"))
                Log(1, "%s にラベル leave が見つかりません。", m_switches.rclickFile.c_str());
            return kKeysPollAgain;
        }
    } else {
        if ((m_switches.rclickAllowed && RoleFires(kRoleMenuOpen)) || m_switches.rclickRequest) {
            m_switches.rclickRequest = false;
            // The menu file is called only when it is not already the current script; only a zero
            // result from Call marks the menu as entered, at depth 0.
            if (m_caret.m_script != m_switches.rclickFile && !Call(m_switches.rclickFile, std::string())) {
                m_switches.insideRclick = true;
                m_switches.rclickDepth = 0;
            }
            return kKeysPollAgain;
        }
        // Hiding switches the status before the layers and window go, so the next frames poll the
        // hidden status until the show role fires.
        if ((m_switches.hideAllowed && RoleFires(kRoleHide)) || m_switches.hideRequest) {
            m_switches.hideRequest = false;
            SetStatus(kStatusHidden);
            if (m_display)
                m_display->SetLayersVisible(m_switches.hideLayers, false);
            if (m_messages) {
                m_messages->HideWindow();
                m_messages->ShowClickWaitGlyph(false);
            }
            return kKeysEndFrame;
        }
        if ((m_switches.backlogAllowed && RoleFires(kRoleBackLogOpen)) || m_switches.backlogRequest) {
            // With nothing to show the frame ends all the same, without a change.
            m_switches.backlogRequest = false;
            OpenBacklog();
            return kKeysEndFrame;
        }
    }
    // A key that starts auto mode is consumed only if auto mode turns on now.
    if (RoleFires(kRoleAutoModeStart)) {
        // Only an auto mode that really starts takes the key: where it is not allowed, the same key may still
        // advance text through its other roles.
        const bool wasOn = m_switches.autoMode;
        SetAutoMode(true, false);
        if (!wasOn && m_switches.autoMode)
            return kKeysEndFrame;
    }
    if (RoleFires(kRoleCommandSkipStart)) {
        SetCommandSkip(true, false);
        return kKeysEndFrame;
    }
    // F5 reloads the scripts only while the engine log is not off.
    if (m_log.Mode() != CEngineLog::kModeOff && m_input && m_input->IsKeyDecided(kKeyF5)) {
        ReloadScripts();
        if (m_host)
            m_host->ShowMessage(kReloadMessage, "デバッグ");
        return kKeysEndFrame;
    }
    return kKeysNone;
}

// The target is cleared first, so the flip and the handlers run as ordinary blocks and do not
// skip. The result is always true.
bool CVelmora::EndDebugSkip() {
    m_debugSkipTarget = 0;
    // The round trip through the save data runs the onDebugSkipOut handler itself, after the rebuild; the rebuilt
    // picture is shown at once, as the flips the skip ran through would have shown it.
    if (m_saves) {
        m_saves->DebugSkipRoundTrip();
        Execute(CScriptBlock("flip", {}, 0), false);
    } else
        RunLuaHook(ILuaService::kHookDebugSkipOut);
    return true;
}

// Advancing or skipping cuts the transition short and records the skip in `s.clickskip`.
void CVelmora::PollEffectWait() {
    if (RoleFires(kRoleAdvance) || IsSkipping()) {
        if (m_display)
            m_display->EndTransition();
        RestoreStatus();
        m_variables.SetInteger("s.clickskip", 1);
    } else if (!m_display || !m_display->IsTransitionRunning()) {
        // Without a running transition nothing would ever end this wait.
        RestoreStatus();
    }
}

// The status changes only when a backlog exists and its Open returns zero; otherwise the result is
// false.
bool CVelmora::OpenBacklog() {
    if (!m_backlog || m_backlog->Open())
        return false;
    SetStatus(kStatusBacklog);
    if (m_messages)
        m_messages->ShowClickWaitGlyph(false);
    return true;
}

void CVelmora::PollBacklog() {
    if (m_debugSkipTarget != 0) {
        EndDebugSkip();
        return;
    }
    // The open key and the older key share keys by default: the frame that opened never scrolls (it ended first).
    if (!m_backlog || RoleFires(kRoleBackLogClose))
        CloseBacklog();
    else if (RoleFires(kRoleBackLogOlder))
        m_backlog->ShowOlder();
    else if (RoleFires(kRoleBackLogNewer) && m_backlog->ShowNewer())
        CloseBacklog();
}

void CVelmora::CloseBacklog() {
    if (m_backlog)
        m_backlog->Close();
    RestoreStatus();
}

// The previous status is restored before the layers and window reappear.
void CVelmora::PollHidden() {
    if (!RoleFires(kRoleShow))
        return;
    RestoreStatus();
    if (m_display)
        m_display->SetLayersVisible(m_switches.hideLayers, true);
    if (m_messages)
        m_messages->ShowWindow();
}

} // namespace velmora
