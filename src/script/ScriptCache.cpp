// The script cache.
#include "script/ScriptCache.h"

namespace velmora {

namespace {
constexpr std::string_view kScriptExtension = ".iet";
}

// The exact name is tried before the one with the extension, so "intro" falls back to the entry
// for "intro.iet".
std::shared_ptr<const CCachedScript> CScriptCache::Find(std::string_view name) const {
    if (const auto it = m_scripts.find(name); it != m_scripts.end())
        return it->second;
    const std::string withExtension = std::string(name) + std::string(kScriptExtension);
    if (const auto it = m_scripts.find(withExtension); it != m_scripts.end())
        return it->second;
    return nullptr;
}

std::shared_ptr<CCachedScript> CScriptCache::Load(const std::string& name, std::string& outName, bool& outFresh) {
    // Cleared first, so hits from the cache report that they were not read just now.
    outFresh = false;
    if (const auto it = m_scripts.find(name); it != m_scripts.end()) {
        outName = name;
        return it->second;
    }
    const std::string withExtension = name + std::string(kScriptExtension);
    if (const auto it = m_scripts.find(withExtension); it != m_scripts.end()) {
        outName = withExtension;
        return it->second;
    }
    // Without both a reader and a compiler, only scripts already cached or stored can be returned.
    if (!m_reader || !m_compiler)
        return nullptr;
    std::string bytes;
    std::string resolved = name;
    // The reader returns true on failure; resolved keeps the name whose read succeeded.
    if (m_reader(resolved, bytes)) {
        resolved = withExtension;
        if (m_reader(resolved, bytes))
            return nullptr;
    }
    std::shared_ptr<CCachedScript> script = m_compiler(resolved, bytes);
    if (!script)
        return nullptr;
    // Cached under the name actually read, so later lookups of either form find it without reading
    // again.
    m_scripts[resolved] = script;
    outName = resolved;
    outFresh = true;
    return script;
}

void CScriptCache::Store(const std::string& name, std::shared_ptr<CCachedScript> script) {
    // Replaces any script already stored under that name.
    m_scripts[name] = std::move(script);
}

} // namespace velmora
