// CVelmora: taking and putting back the engine core's part of a saved game.
#include "script/Velmora.h"

namespace velmora {

CEngineSaveState CVelmora::CaptureSaveState() const {
    CEngineSaveState state;
    state.switches = m_switches;
    state.caret = m_caret;
    state.callStack = m_callStack;
    state.macroFiles = m_macroFiles;
    state.eventHandlers = m_eventHandlers;
    state.keyHandlers = m_keyHandlers;
    state.repeatKeyHandlers = m_repeatKeyHandlers;
    state.debugMode = m_log.Mode();
    state.debugLevel = m_log.Level();
    return state;
}

void CVelmora::ApplySaveState(CEngineSaveState state) {
    // Requests and the shown avoid screen belong to the moment they were made, not to the saved game.
    const CEngineSwitches current = m_switches;
    m_switches = std::move(state.switches);
    m_switches.rclickRequest = current.rclickRequest;
    m_switches.hideRequest = current.hideRequest;
    m_switches.backlogRequest = current.backlogRequest;
    m_switches.avoidShown = current.avoidShown;
    // The status stays the loading wait until the load finishes; the saved one comes back then.
    const std::int32_t status = m_caret.m_status;
    m_caret = std::move(state.caret);
    m_caret.m_previousStatus = m_caret.m_status;
    m_caret.m_status = status;
    m_callStack = std::move(state.callStack);
    m_macroFiles = std::move(state.macroFiles);
    m_eventHandlers = std::move(state.eventHandlers);
    m_keyHandlers = std::move(state.keyHandlers);
    m_repeatKeyHandlers = std::move(state.repeatKeyHandlers);
    m_log.SetMode(state.debugMode);
    m_log.SetLevel(state.debugLevel);
    m_current.reset();
    m_currentName.clear();
    m_currentRead = nullptr;
    m_variables.SetInteger("s.status.automode", m_switches.autoMode ? 1 : 0);
    m_variables.SetInteger("s.status.commandskip", m_switches.commandSkip ? 1 : 0);
    m_variables.SetInteger("s.status.controlskip", m_switches.controlSkip ? 1 : 0);
}

void CVelmora::PrepareLoad() {
    ResetState(false);
    m_caret.m_status = kStatusLoading;
}

void CVelmora::FinishLoadedStatus() {
    m_caret.m_status = m_caret.m_previousStatus;
    m_caret.m_previousStatus = kStatusRunning;
}

} // namespace velmora
