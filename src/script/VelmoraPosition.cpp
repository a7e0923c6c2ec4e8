// CVelmora: loading scripts and moving the caret (jump, call, return).
#include "script/Velmora.h"

namespace velmora {

namespace {
// Deeper nesting than any script needs; beyond it a call fails instead of exhausting memory.
constexpr std::size_t kMaxCallDepth = 10000;
} // namespace

// Returns true when the cache cannot supply the script. Lua blocks run only when the cache reports
// the script as freshly loaded, so a script already in the cache does not run them again.
bool CVelmora::LoadScript(const std::string& name) {
    std::string resolved;
    bool fresh = false;
    const std::shared_ptr<CCachedScript> script = m_scripts.Load(name, resolved, fresh);
    if (!script)
        return true;
    if (fresh) {
        for (CScriptBlock& block : script->m_blocks) {
            if (block.Name() != "lua")
                continue;
            std::string error;
            if (!m_lua)
                error = "Lua が利用できません。";
            else if (!m_lua->RunChunk(block.GetParam("script"), error))
                error.clear();
            if (!error.empty())
                Log(1, "%s(%d): [Lua] %s", resolved.c_str(), block.Line(), error.c_str());
            // The chunk text is dropped from the cached block after it has run, whether or not it
            // failed.
            block.SetParam("script", std::string());
        }
        for (const std::string& warning : script->m_warnings)
            Log(1, "%s%s", resolved.c_str(), warning.c_str());
    }
    return false;
}

// Returns true on failure and leaves `outName` and `outIndex` untouched in that case.
bool CVelmora::Locate(const std::string& script, const std::string& label, std::string& outName,
                      std::int32_t& outIndex) {
    // An empty script name means the script the caret is in now; if that is empty too, the lookup
    // fails.
    const std::string& wanted = script.empty() ? m_caret.m_script : script;
    // The first load runs any Lua blocks of a fresh script; the second Load below only fetches the
    // cached object and its resolved name.
    if (wanted.empty() || LoadScript(wanted))
        return true;
    std::string resolved;
    bool fresh = false;
    const std::shared_ptr<CCachedScript> loaded = m_scripts.Load(wanted, resolved, fresh);
    if (!loaded)
        return true;
    // Without a label the position is the first block, index 0; an unknown label fails the whole
    // lookup.
    std::int32_t index = 0;
    if (!label.empty()) {
        index = FindLabel(*loaded, label);
        if (index < 0)
            return true;
    }
    outName = resolved;
    outIndex = index;
    return false;
}

bool CVelmora::Jump(const std::string& script, const std::string& label) {
    std::string name;
    std::int32_t index = 0;
    if (Locate(script, label, name, index))
        return true;
    // The caret is replaced by a new object, so nothing else the old caret held is carried over.
    m_caret = CCaret(std::move(name), index);
    if (m_messages)
        m_messages->ShowClickWaitGlyph(false);
    return false;
}

bool CVelmora::Call(const std::string& script, const std::string& label) {
    // The stack is limited to kMaxCallDepth saved carets; at that depth the call is logged and
    // refused.
    if (m_callStack.size() >= kMaxCallDepth) {
        Log(1, "呼び出しの入れ子が深すぎるため、%s の %s は呼び出せません。", script.c_str(), label.c_str());
        return true;
    }
    // The caller's caret is saved before Jump overwrites it, and is popped again if the jump
    // fails, so a failed call leaves the stack as it was.
    m_callStack.push_back(m_caret);
    if (Jump(script, label)) {
        m_callStack.pop_back();
        return true;
    }
    // Inside the right-click routine each nested call is counted, so that Return can tell a nested
    // return from leaving the routine itself.
    if (m_switches.insideRclick)
        ++m_switches.rclickDepth;
    // Each successful call opens a variable scope that the matching Return closes.
    m_variables.PushScope();
    return false;
}

bool CVelmora::Return() {
    if (m_callStack.empty())
        return true;
    m_caret = std::move(m_callStack.back());
    m_callStack.pop_back();
    // The scope is popped only if one exists, so a return with no scope open still restores the
    // caret.
    if (m_variables.ScopeCount() > 0)
        m_variables.PopScope();
    // Long-press detection follows the restored caret's status.
    SetLongPress(m_caret.m_status);
    if (m_switches.insideRclick) {
        // With no nested calls counted, this return ends the right-click routine itself: the flag
        // drops and the global data is written without forcing.
        if (m_switches.rclickDepth != 0) {
            --m_switches.rclickDepth;
        } else {
            m_switches.insideRclick = false;
            WriteGlobal(false);
        }
    }
    return false;
}

std::shared_ptr<const CCachedScript> CVelmora::CurrentScript() const {
    if (m_caret.m_script.empty())
        return nullptr;
    // The cached pointer is reused while the caret stays in the same script; otherwise the cache
    // is searched again.
    if (m_current && m_currentName == m_caret.m_script)
        return m_current;
    m_current = m_scripts.Find(m_caret.m_script);
    // The remembered name is cleared when the search finds nothing, so the next call searches
    // again instead of matching a null entry.
    m_currentName = m_current ? m_caret.m_script : std::string();
    return m_current;
}

void CVelmora::ReloadScripts() {
    m_scripts.Clear();
    m_current.reset();
    m_currentName.clear();
    // After the cache is emptied, every script on the call stack and the caret's own script is
    // loaded again, so their Lua blocks run again; a failure is only logged and the carets are
    // kept.
    for (const CCaret& caret : m_callStack) {
        if (!caret.m_script.empty() && LoadScript(caret.m_script))
            Log(1, "%s を読み込めませんでした。", caret.m_script.c_str());
    }
    if (!m_caret.m_script.empty() && LoadScript(m_caret.m_script))
        Log(1, "%s を読み込めませんでした。", m_caret.m_script.c_str());
}

} // namespace velmora
