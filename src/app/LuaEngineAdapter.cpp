// The Lua host's view of the engine object.
#include "app/LuaEngineAdapter.h"

#include "file/VelmoraPackFile.h"
#include "script/ScriptCache.h"
#include "script/Velmora.h"

namespace velmora {

// Copies the parameters pair by pair into the engine's parameter type; an empty source file is not
// set, so the block keeps whatever default CScriptBlock gives it.
CScriptBlock CLuaEngineAdapter::ToScriptBlock(const CLuaTagBlock& block) {
    CScriptBlock::CParams params;
    for (const auto& [name, value] : block.params)
        params.emplace(name, value);
    CScriptBlock converted(block.name, std::move(params), block.line);
    if (!block.sourceFile.empty())
        converted.SetSourceFile(block.sourceFile);
    return converted;
}

// The reverse of ToScriptBlock, except that the source file is copied even when empty.
CLuaTagBlock CLuaEngineAdapter::ToLuaBlock(const CScriptBlock& block) {
    CLuaTagBlock converted;
    converted.name = block.Name();
    for (const auto& [name, value] : block.Params())
        converted.params.emplace(name, value);
    converted.line = block.Line();
    converted.sourceFile = block.SourceFile();
    return converted;
}

// Any mode other than off counts as debug mode.
bool CLuaEngineAdapter::IsDebugMode() {
    return m_engine.EngineLog().Mode() != CEngineLog::kModeOff;
}

int CLuaEngineAdapter::DebugLevel() {
    return m_engine.EngineLog().Level();
}

std::size_t CLuaEngineAdapter::CallDepth() {
    return m_engine.CallDepth();
}

void CLuaEngineAdapter::WriteConsole(const std::string& line) {
    m_engine.EngineLog().WriteConsole(line);
}

// The text goes through "%s" so a percent sign in Lua text is printed as is rather than read as a
// format directive.
void CLuaEngineAdapter::Report(int level, const std::string& text) {
    m_engine.Log(level, "%s", text.c_str());
}

std::string CLuaEngineAdapter::Value(const std::string& name) {
    return m_engine.Variables().GetString(name);
}

bool CLuaEngineAdapter::Exists(const std::string& name) {
    return m_engine.FileOpens(name);
}

bool CLuaEngineAdapter::Read(const std::string& name, std::string& outBytes) {
    return m_engine.ReadFile(name, outBytes);
}

void CLuaEngineAdapter::SetAlias(const std::string& alias, const std::string& path) {
    CVelmoraPackFile::SetAlias(alias, path);
    // A name that missed before may open through the new alias.
    m_engine.ClearFileCaches();
}

// Runs the tag at once, while EnqueueTag below hands it to the engine's queue.
void CLuaEngineAdapter::ExecuteTag(const CLuaTagBlock& block) {
    m_engine.Execute(ToScriptBlock(block), false);
}

void CLuaEngineAdapter::EnqueueTag(const CLuaTagBlock& block) {
    m_engine.Queue(ToScriptBlock(block));
}

std::int32_t CLuaEngineAdapter::Status() {
    return m_engine.Status();
}

void CLuaEngineAdapter::SetStatus(std::int32_t status) {
    m_engine.SetStatus(status);
}

// The deadline, sound channel and video layer are filled only when the caret waits on them;
// otherwise those fields keep CLuaWaitReason's defaults, while text and page clear are always
// copied.
CLuaWaitReason CLuaEngineAdapter::WaitReason() {
    const CCaret& caret = m_engine.Caret();
    CLuaWaitReason reason;
    if (caret.m_timed)
        reason.time = caret.m_deadline;
    reason.text = caret.m_waitText;
    reason.pageClear = caret.m_waitPageClear;
    if (caret.m_waitSound)
        reason.sound = caret.m_soundChannel;
    if (caret.m_waitVideo)
        reason.video = caret.m_videoLayer;
    return reason;
}

// One entry per caret in the engine's call stack, in that order, each with its pending blocks
// converted for Lua.
std::vector<CLuaStackEntry> CLuaEngineAdapter::ScriptStack() {
    std::vector<CLuaStackEntry> stack;
    for (const CCaret& caller : m_engine.CallStack()) {
        CLuaStackEntry& entry = stack.emplace_back();
        entry.file = caller.m_script;
        entry.index = caller.m_index;
        for (const CScriptBlock& block : caller.m_pending)
            entry.reserved.push_back(ToLuaBlock(block));
    }
    return stack;
}

void CLuaEngineAdapter::SetScriptPosition(const std::string& file, std::int32_t index) {
    // The machine runs only scripts in the cache; one that cannot be loaded is reported by the loader and the
    // position then ends the script like any position past its end.
    (void)m_engine.LoadScript(file);
    // The caret moves even when loading failed, leaving the engine to end the script at that
    // position.
    CCaret& caret = m_engine.Caret();
    caret.m_script = file;
    caret.m_index = index;
}

// True means no block: the file is not in the script cache or the index is out of range, and
// outBlock is left untouched. For a script of 3 blocks, index 2 fills outBlock and answers false;
// index 3 or -1 answers true.
bool CLuaEngineAdapter::ScriptBlock(const std::string& file, std::int32_t index, CLuaTagBlock& outBlock) {
    const std::shared_ptr<const CCachedScript> script = m_engine.Scripts().Find(file);
    if (!script || index < 0 || static_cast<std::size_t>(index) >= script->m_blocks.size())
        return true;
    outBlock = ToLuaBlock(script->m_blocks[static_cast<std::size_t>(index)]);
    return false;
}

// One line number per block, in block order, so a block index maps straight to its entry; empty
// when no script is current.
std::vector<std::int32_t> CLuaEngineAdapter::CurrentScriptLines() {
    std::vector<std::int32_t> lines;
    if (const std::shared_ptr<const CCachedScript> script = m_engine.CurrentScript()) {
        lines.reserve(script->m_blocks.size());
        for (const CScriptBlock& block : script->m_blocks)
            lines.push_back(block.Line());
    }
    return lines;
}

// -1 when no script is current; otherwise whatever FindLabel answers for the label.
std::int32_t CLuaEngineAdapter::FindCurrentLabel(const std::string& label) {
    const std::shared_ptr<const CCachedScript> script = m_engine.CurrentScript();
    return script ? FindLabel(*script, label) : -1;
}

void CLuaEngineAdapter::SetDebugSkipTarget(std::int32_t index) {
    m_engine.SetDebugSkipTarget(index);
}

std::int32_t CLuaEngineAdapter::Random() {
    return m_engine.NextRandom();
}

} // namespace velmora
