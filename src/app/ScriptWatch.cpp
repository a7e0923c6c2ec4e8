// -watch: reloading the running script when it changes.
#include "app/ScriptWatch.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "script/ScriptCache.h"
#include "script/Velmora.h"

#include <algorithm>

namespace velmora {

namespace {

// The label whose block is at or before the index, and how far past it the index lies; an empty label means the
// start of the script.
void LabelBefore(const CParsedScript& script, int index, std::string& outLabel, int& outOffset) {
    outLabel.clear();
    outOffset = index;
    int best = -1;
    for (const auto& [label, at] : script.m_labels) {
        if (at <= index && at > best) {
            best = at;
            outLabel = label;
            outOffset = index - at;
        }
    }
}

} // namespace

bool CScriptWatch::Poll(std::int64_t frame) {
    if (frame % kPeriod != 0)
        return false;
    const std::string script = m_engine.Caret().m_script;
    if (script.empty())
        return false;
    // Script names are in the game's character code; the file system wants UTF-8.
    const std::string path = GetProcessCharCode() == kCharCodeShiftJis ? SjisToUtf8(script) : script;
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
    if (error)
        return false; // packed, or gone: nothing to watch
    if (script != m_script) {
        m_script = script;
        m_time = time;
        return false;
    }
    if (time == m_time)
        return false;
    m_time = time;
    Reload(script);
    return true;
}

void CScriptWatch::Reload(const std::string& script) {
    std::string label;
    int offset = 0;
    if (const auto old = m_engine.Scripts().Find(script))
        LabelBefore(*old, m_engine.Caret().m_index, label, offset);
    m_engine.ReloadScripts();
    std::string resolved;
    bool fresh = false;
    const auto now = m_engine.Scripts().Load(script, resolved, fresh);
    if (!now)
        return; // ReloadScripts has logged it
    int index = offset;
    if (!label.empty()) {
        const int at = FindLabel(*now, label);
        index = at < 0 ? 0 : at + offset;
    }
    m_engine.Caret().m_index = std::min(index, static_cast<int>(now->m_blocks.size()));
    m_engine.Log(1, "-watch: %s reloaded%s%s", script.c_str(), label.empty() ? "" : " at *", label.c_str());
}

} // namespace velmora
