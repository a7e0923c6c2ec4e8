// The debug server's view of the engine.
#include "net/EngineDebugHost.h"

#include "display/LayerInfo.h"
#include "display/Stage.h"
#include "display/VelmoraLayer.h"
#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "lua/Lua.h"
#include "render/Surface.h"
#include "render/SurfaceManager.h"
#include "script/Velmora.h"
#include "text/GlyphCache.h"

#include <algorithm>
#include <map>

namespace velmora {

namespace {

// The line stays 0 when the script is not found, has no blocks or the caret index is negative. An
// index past the end is clamped to the last block, so index 10 in a 4-block script reads block 3's
// line.
CDebugPosition PositionOf(CVelmora& engine, const CCaret& caret) {
    CDebugPosition position{caret.m_script, 0};
    const std::shared_ptr<const CCachedScript> script = engine.Scripts().Find(caret.m_script);
    if (script && !script->m_blocks.empty() && caret.m_index >= 0) {
        const std::size_t index = std::min<std::size_t>(caret.m_index, script->m_blocks.size() - 1);
        position.line = script->m_blocks[index].Line();
    }
    return position;
}

// Null surfaces count as 0 bytes, and the list is sorted by file name whatever order the map
// yields.
std::vector<CDebugSurface> SurfacesOf(const CSurfaceManager::CSurfaceMap& surfaces) {
    std::vector<CDebugSurface> list;
    for (const auto& [name, surface] : surfaces)
        list.push_back({name, surface ? surface->GetByteSize() : 0});
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
    return list;
}

// Walks or creates one child per dotted segment and returns the deepest: "a.b" finds or adds "a"
// under the root, then "b" under it. Lookup is by name among siblings only, so the same name under
// different parents stays apart; an empty segment, as in "a..b", makes a child with an empty name.
CDebugLayer& ChildAt(CDebugLayer& root, const std::string& dottedPath) {
    CDebugLayer* node = &root;
    std::size_t start = 0;
    // The <= lets the loop handle the final segment after the last dot, or the whole path when it
    // has no dot.
    while (start <= dottedPath.size()) {
        std::size_t dot = dottedPath.find('.', start);
        if (dot == std::string::npos)
            dot = dottedPath.size();
        const std::string name = dottedPath.substr(start, dot - start);
        auto it = std::find_if(node->children.begin(), node->children.end(),
                               [&name](const CDebugLayer& child) { return child.name == name; });
        if (it == node->children.end()) {
            node->children.push_back({name, {}, {}});
            it = std::prev(node->children.end());
        }
        node = &*it;
        start = dot + 1;
    }
    return *node;
}

} // namespace

std::vector<std::pair<std::string, std::string>> CEngineDebugHost::Variables() {
    const auto& table = m_engine.Variables().Table();
    std::vector<std::pair<std::string, std::string>> list;
    list.reserve(table.size());
    for (const auto& [name, value] : table)
        list.emplace_back(name, value.AsString());
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
}

std::optional<std::string> CEngineDebugHost::Variable(const std::string& name) {
    const CVariant* value = m_engine.Variables().Find(name);
    return value ? std::optional<std::string>(value->AsString()) : std::nullopt;
}

std::vector<CDebugPosition> CEngineDebugHost::Trace() {
    // The caret comes first, then the stack is walked from its back, which the host interface
    // takes as the most recent entry.
    std::vector<CDebugPosition> trace{PositionOf(m_engine, m_engine.Caret())};
    const auto& stack = m_engine.CallStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        trace.push_back(PositionOf(m_engine, *it));
    return trace;
}

CDebugMemory CEngineDebugHost::Memory() {
    CDebugMemory memory;
    // Without a stage both image lists stay empty, but the glyph atlas bytes are still read.
    if (m_stage) {
        memory.inUse = SurfacesOf(m_stage->GetSurfaces().GetInUse());
        memory.cached = SurfacesOf(m_stage->GetSurfaces().GetCache());
    }
    memory.glyphBytes = CGlyphCache::Instance().AtlasBytes();
    return memory;
}

CDebugLayer CEngineDebugHost::Layers() {
    CDebugLayer root;
    if (!m_stage || !m_stage->GetRoot())
        return root;
    // The records read "PATH.FIELD", the path dotted from the root.
    for (const auto& [key, value] : GetLayerInfo(*m_stage->GetRoot(), std::nullopt, "map")) {
        // A key "0.2.visible" splits at its last dot into path "0.2" and field "visible". Keys
        // with no dot, or with a dot only at the start, are skipped.
        const std::size_t dot = key.rfind('.');
        if (dot == std::string::npos || dot == 0)
            continue; // the count
        // Integer values become decimal text; any other value is read as a string.
        const std::string text = std::holds_alternative<long long>(value) ? std::to_string(std::get<long long>(value))
                                                                          : std::get<std::string>(value);
        ChildAt(root, key.substr(0, dot)).properties.emplace_back(key.substr(dot + 1), text);
    }
    return root;
}

void CEngineDebugHost::SaveFontCache(const std::string& prefix) {
    if (CGlyphCache::Instance().Save(prefix))
        m_engine.Log(1, "%s", ("debug server: the glyph cache could not be written to " + prefix).c_str());
}

std::string CEngineDebugHost::RunLua(const std::string& chunk, const std::string* function) {
    if (!m_lua)
        return {};
    // The page posts UTF-8; a Shift_JIS game's Lua reads its own code.
    std::string source = chunk;
    // Conversion runs only when the process code is not UTF-8 and the chunk is valid UTF-8. An
    // empty result from a non-empty chunk keeps the original bytes.
    const int charCode = GetProcessCharCode();
    if (charCode != kCharCodeUtf8 && IsValidUtf8(chunk)) {
        std::string converted = FromUtf8(chunk, charCode);
        if (!converted.empty() || chunk.empty())
            source = std::move(converted);
    }
    // Clearing first keeps text left by an earlier run out of this answer.
    m_lua->ClearText();
    // A true result returns the slot at once, without calling the function.
    if (m_lua->RunString(source))
        return m_lua->Text();
    // The function's own result is dropped; only what it leaves in the text slot is answered.
    if (function) {
        m_lua->ClearText();
        (void)m_lua->CallFunction(*function);
    }
    return m_lua->Text();
}

} // namespace velmora
