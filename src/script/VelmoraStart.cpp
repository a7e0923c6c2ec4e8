// CVelmora: first start and reset — the initial engine state, the system variables and the boot script.
#include "script/Velmora.h"

#include "file/DynamicVariables.h"
#include "platform/SystemVersion.h"

namespace velmora {

namespace {

constexpr const char* kCopyright =
    "Velmora engine. Uses zlib, libpng, libjpeg-turbo, FreeType, fontconfig, uchardet, Nettle, Lua 5.1, libogg, "
    "libvorbis, libtheora, SDL2 and Boost under their own licences.";

} // namespace

bool CVelmora::Start() {
    ResetState(true);
    return Boot();
}

// Same as Start, but ResetState skips the first-start defaults, the global load and the system
// variables.
bool CVelmora::Reset() {
    ResetState(false);
    return Boot();
}

bool CVelmora::Boot() {
    std::string name;
    std::int32_t index = 0;
    // ResetState has already put the ini.Boot name into the caret, so an empty setting also leaves
    // Locate with an empty name, and boot fails.
    if (Locate(CDynamicVariables::Instance().GetString("ini.Boot"), std::string(), name, index))
        return true;
    // The caret takes the resolved name from Locate, not the raw setting, and always starts at
    // block 0.
    m_caret = CCaret(name, 0);
    return false;
}

void CVelmora::ResetState(bool firstStart) {
    const CDynamicVariables& settings = CDynamicVariables::Instance();
    const std::string boot = settings.GetString("ini.Boot");

    if (m_messages)
        m_messages->ShowClickWaitGlyph(false);
    // Auto mode is turned off here, with its indicator and variable, because replacing the
    // switches below would drop the flag without updating either.
    if (m_switches.autoMode) {
        m_switches.autoMode = false;
        if (m_messages)
            m_messages->ShowAutoModeIndicator(false);
        m_variables.SetInteger("s.status.automode", 0);
    }
    if (m_input) {
        m_input->SetLongPressDetection(false);
        m_input->ResetKeyConfig();
        m_input->StopCursorAutoHide();
    }
    // Every switch goes back to its default, including skip, avoid and the pending requests.
    m_switches = CEngineSwitches();
    m_deferredCalls.clear();
    // The macro file list goes back to the single default file.
    m_macroFiles = {"macro.iet"};
    m_caret = CCaret(boot, 0);
    m_callStack.clear();
    // All variable scopes opened by calls are closed, since the call stack they belonged to is
    // cleared.
    while (m_variables.ScopeCount() > 0)
        m_variables.PopScope();
    m_deferredEvents.clear();
    m_debugSkipTarget = 0;
    // Debug mode and level return to the settings, replacing any values a game may have set.
    m_log.SetMode(settings.GetInt("ini.DebugMode"));
    m_log.SetLevel(settings.GetInt("ini.DebugLevel"));
    if (m_messages)
        m_messages->Reset();
    // The pages of the game that ends go with it; a loaded game brings its own.
    if (m_backlog)
        m_backlog->Reset();
    if (m_display && m_display->IsTransitionRunning())
        m_display->EndTransition();
    if (m_host)
        m_host->ShowCursor(true);
    m_keyHandlers.clear();
    m_repeatKeyHandlers.clear();
    // Every event handler is cleared except the window-button one, which survives a reset.
    for (int event = 0; event < kEngineEventCount; ++event) {
        if (event != kEventWindowButton)
            m_eventHandlers[event] = CScriptBlock();
    }
    if (m_sound)
        m_sound->Recreate();
    if (m_lua)
        m_lua->ClearHooks();
    if (m_display)
        m_display->Reset();

    if (firstStart) {
        // These defaults are written before LoadGlobal, so anything the global load sets for them
        // comes after them.
        for (const char* volume : {"s.bgmvol", "s.sevol", "s.videovol", "s.automodewait"})
            m_variables.SetInteger(volume, 1000);
        if (m_saves)
            m_saves->LoadGlobal();
        SetSystemVariables();
    }
    // Volumes are applied from the variables on every reset, not only the first start.
    if (m_sound)
        m_sound->ApplyVolumeVariables(m_variables);
    if (m_saves)
        m_saves->ClearReplay();
}

void CVelmora::SetSystemVariables() {
    const CDynamicVariables& settings = CDynamicVariables::Instance();
    m_variables.SetInteger("s.engineversion", 2395);
    m_variables.SetInteger("s.minimumsupportversion", 1103);
    m_variables.SetInteger("s.savedataversion", 1002);
    m_variables.SetString("s.datapath", settings.GetString("GameDataPath"));
    m_variables.SetString("s.savepath", settings.GetString("SaveDataPath"));
    m_variables.SetString("s.copyright", kCopyright);
    for (const char* flag : {"s.status.automode", "s.status.commandskip", "s.status.controlskip",
                             "s.status.alreadyread", "s.status.avoid"})
        m_variables.SetInteger(flag, 0);
    m_variables.SetString("s.builddate", "Fri Sep 15 05:42:36 2017");
    m_variables.SetString("s.windowsversion", SystemVersion());
    m_variables.SetInteger("s.windowstouch", 0);
    m_variables.SetInteger("s.status.windowbutton", 0);
}

} // namespace velmora
