// The keyconfig and mouse tags of the engine's input service.
#include "app/EngineInput.h"

#include "input/InputTags.h"
#include "script/Velmora.h"

#include <optional>

namespace velmora {

namespace {

// Copies the named parameter's value, or gives nullopt when the block lacks it, so the tag helpers
// can tell an absent parameter from an empty one.
std::optional<std::string> Optional(const CScriptBlock& block, std::string_view name) {
    const std::string* value = block.FindParam(name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

} // namespace

void CEngineInput::RegisterTags() {
    // keyconfig role [keys]
    m_engine.Register("keyconfig", [this](const CScriptBlock& block, bool) {
        std::string error;
        // ApplyKeyConfigTag returning true means the tag failed, with its message in error; it is
        // reported at level 1 against the block.
        if (ApplyKeyConfigTag(*m_keyConfig, Optional(block, "role"), Optional(block, "keys"), error))
            m_engine.Error(1, block, "%s", error.c_str());
    });
    // mouse [left top] [hide] [autohide]
    m_engine.Register("mouse", [this](const CScriptBlock& block, bool) {
        const CMouseTagAction action = ReadMouseTag(m_input, Optional(block, "left"), Optional(block, "top"),
                                                    Optional(block, "hide"), Optional(block, "autohide"));
        if (action.move) {
            // The input's point moves first; the system cursor follows only when a warp function
            // has been set.
            m_input.SetMousePoint(action.clientPoint);
            if (m_warp)
                m_warp(action.clientPoint.x, action.clientPoint.y);
        }
        IEngineHost* host = m_engine.Host();
        // The cursor is shown or hidden only when the tag gives hide and a host exists; hide true
        // hides it.
        if (action.hide && host)
            host->ShowCursor(!*action.hide);
        if (action.autoHideDelay) {
            CEngineSwitches& switches = m_engine.Switches();
            const int delay = *action.autoHideDelay;
            // A delay of 0 or less is stored as 0, which turns auto-hiding off.
            switches.cursorHideDelay = delay > 0 ? static_cast<std::uint32_t>(delay) : 0;
            // The quiet period starts now, as if the mouse had just moved.
            switches.lastMouseMove = delay > 0 ? std::max<std::uint32_t>(1, m_engine.Now()) : 0;
            // Turning auto-hiding off brings back a cursor it may have hidden.
            if (delay <= 0 && host)
                host->ShowCursor(true);
        }
    });
}

} // namespace velmora
