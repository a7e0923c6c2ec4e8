// What the save tests share: an engine stand-in that keeps the state a save reads and writes down every restore
// step it is asked to take, a log that keeps its lines, and a builder of streams in the legacy layout.
#pragma once

#include "file/CharCode.h"
#include "file/Serializer.h"
#include "save/GameRecord.h"
#include "save/SaveEngine.h"
#include "save/SaveLog.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// Each logged line is kept as the level, a space and the text, so Log(2, "bad.dat") stores "2
// bad.dat" and tests can later search the kept lines for a file name or message.
class CLogLines : public ISaveLog {
public:
    void Log(int level, std::string_view text) override {
        lines.push_back(std::to_string(level) + " " + std::string(text));
    }
    // A plain substring search over every kept line that stops at the first hit. An empty log
    // gives false, while an empty part matches as soon as one line exists.
    bool Contains(std::string_view part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

// A display tree reduced to one saved number.
class CTreeStandIn : public ISerializable {
public:
    std::int32_t value = 0;
    void Serialize(CSerializer& s) const override { s.Put(1, value); }
    void Deserialize(CSerializer& s) override { s.Get(1, value); }
};

// The text of a block for traces: name, then name=value for each parameter.
inline std::string BlockTrace(const CScriptBlock& block) {
    // Block("wait", {{"time", "10"}}) reads "wait time=10". Parameters follow in whatever order
    // Params() yields them.
    std::string text = block.Name();
    for (const auto& [name, value] : block.Params())
        text += " " + name + "=" + value;
    return text;
}

// Every restore step it is asked to take appends one entry to trace, such as "reset", "tree 7",
// "apply" or "select message". A test can then compare the whole sequence a load produced. The
// save side reads live variables, the tree and the backlog through CaptureGame.
class CFakeSaveEngine : public ISaveEngine {
public:
    CVelmoraVariables variables;
    CAlreadyReadTable readTable;
    // Scripts the engine can load; those also in `loaded` are in its cache already.
    std::map<std::string, std::shared_ptr<CParsedScript>> scripts;
    std::set<std::string> loaded;
    // Handlers set, with the error each one fails with (empty: succeeds).
    std::map<ESaveHandler, std::pair<std::string, std::string>> handlers;
    std::vector<std::string> handlerCalls;
    // The engine's members of the game record as CaptureGame hands them out.
    CGameRecord state;
    CTreeStandIn tree;
    bool hasTree = true;
    std::shared_ptr<CBackLog> backlog = std::make_shared<CBackLog>();
    // The record ApplyGame was given.
    std::unique_ptr<CGameRecord> applied;
    std::vector<std::string> trace;

    CVelmoraVariables& Variables() override { return variables; }
    CAlreadyReadTable& ReadTable() override { return readTable; }
    std::shared_ptr<const CParsedScript> FindLoadedScript(const std::string& name) override {
        // Only names listed in `loaded` count as cached, and they still go through LoadScript. A
        // name in `loaded` but absent from `scripts` therefore yields nullptr too.
        return loaded.count(name) ? LoadScript(name) : nullptr;
    }
    std::shared_ptr<const CParsedScript> LoadScript(const std::string& name) override {
        const auto it = scripts.find(name);
        return it == scripts.end() ? nullptr : it->second;
    }
    // Without an entry, or with an empty handler name, it returns false and records nothing.
    // Otherwise it records "name(file)" and returns true only when the configured error is
    // non-empty. With {"saved", "boom"} and file slot1.dat it records "saved(slot1.dat)" and
    // reports outError "boom".
    bool CallLuaHandler(ESaveHandler handler, const std::string& file, std::string& outName,
                        std::string& outError) override {
        const auto it = handlers.find(handler);
        if (it == handlers.end() || it->second.first.empty())
            return false;
        handlerCalls.push_back(it->second.first + "(" + file + ")");
        outName = it->second.first;
        outError = it->second.second;
        return !outError.empty();
    }
    void ClearLuaHandler(ESaveHandler handler) override { handlers.erase(handler); }
    // The record starts as a copy of `state`, and then its variables, display tree and backlog are
    // replaced by the engine's own. Whatever `state` held in those three members never reaches a
    // save. The backlog pointer is shared, not copied, and the tree is null when hasTree is false.
    void CaptureGame(CGameRecord& out) override {
        out = state;
        out.variables = variables;
        out.displayTree = hasTree ? &tree : nullptr;
        out.backlog = backlog;
    }
    void ResetForLoad() override { trace.push_back("reset"); }
    // The trace carries the number actually read, so a test sees both that the tree was read and
    // what came out of the stream.
    void ReadDisplayTree(CSerializer& reader) override {
        reader.ReadObject(tree);
        trace.push_back("tree " + std::to_string(tree.value));
    }
    // Only game variables are restored, and the second argument is passed empty. A record without
    // a backlog leaves the engine with a fresh empty one rather than null. A copy of the record is
    // kept in `applied` for later checks.
    void ApplyGame(CGameRecord& record) override {
        trace.push_back("apply");
        variables.RestoreGame(record.variables.CollectGameVariables(), {});
        backlog = record.backlog ? record.backlog : std::make_shared<CBackLog>();
        applied = std::make_unique<CGameRecord>(record);
    }
    void EnterLoadingWait() override { trace.push_back("loading"); }
    void EnsureMessageLayer(const std::string& name, bool putInTree) override {
        trace.push_back("layer " + name + (putInTree ? " in tree" : ""));
    }
    // Each layer is listed with the depth of its stack, in the map's sorted key order. Two fonts
    // on "message" give "fonts message:2".
    void SetFontStacks(const std::map<std::string, std::deque<CFontProperty>>& stacks) override {
        std::string text = "fonts";
        for (const auto& [name, stack] : stacks)
            text += " " + name + ":" + std::to_string(stack.size());
        trace.push_back(text);
    }
    void SelectMessageLayer(const std::string& name) override { trace.push_back("select " + name); }
    void FinishPage(bool hidden) override { trace.push_back(hidden ? "page hidden" : "page shown"); }
    void Replay(const CScriptBlock& block) override { trace.push_back("replay " + BlockTrace(block)); }
    void RefreshLayers(const std::vector<std::string>& names) override {
        std::string text = "refresh";
        for (const std::string& name : names)
            text += " " + name;
        trace.push_back(text);
    }
    void FinishLoad() override { trace.push_back("finished"); }
};

// The line defaults to 0, and parameters are set one by one in the order given.
inline CScriptBlock Block(std::string name, std::initializer_list<std::pair<std::string, std::string>> params = {},
                          std::int32_t line = 0) {
    CScriptBlock block;
    block.SetName(std::move(name));
    block.SetLine(line);
    for (const auto& [key, value] : params)
        block.SetParam(key, value);
    return block;
}

// Streams in the legacy layout: the root table (count, key and absolute position) at the start, and each nested
// scope as base, count and entries whose positions count from the byte after the base.
class CLegacyScope {
public:
    // Le32 copies the four bytes the value has in memory, so Int adds exactly four bytes of data.
    CLegacyScope& Int(std::int32_t key, std::int32_t value) { return Raw(key, Le32(value)); }
    CLegacyScope& Byte(std::int32_t key, std::uint8_t value) { return Raw(key, std::string(1, char(value))); }
    // The length comes first as four bytes, then the raw characters. "ab" becomes six bytes.
    CLegacyScope& String(std::int32_t key, const std::string& value) {
        return Raw(key, Le32(std::int32_t(value.size())) + value);
    }
    // The child scope is embedded as a single member whose data is the child's Nested() bytes,
    // base and table included.
    CLegacyScope& Scope(std::int32_t key, const CLegacyScope& scope) { return Raw(key, scope.Nested()); }
    CLegacyScope& Raw(std::int32_t key, std::string bytes) {
        m_members.emplace_back(key, std::move(bytes));
        return *this;
    }
    // A scope inside another: base, count, entries, data.
    std::string Nested() const {
        // The base counts the count field plus 8 bytes per entry, and entry positions start right
        // after the base. Int(1, 5) then Byte(2, 9) give a base of 20, entries (1, 20) and (2,
        // 24), and 29 bytes in all.
        const std::int32_t tableSize = 4 + 8 * std::int32_t(m_members.size());
        std::string out = Le32(tableSize) + Le32(std::int32_t(m_members.size()));
        std::int32_t at = tableSize;
        std::string data;
        for (const auto& [key, bytes] : m_members) {
            out += Le32(key) + Le32(at);
            at += std::int32_t(bytes.size());
            data += bytes;
        }
        return out + data;
    }
    // The root of a stream: count, entries with absolute positions, data.
    std::string Root() const {
        // Unlike Nested there is no base, and positions count from the start of the stream. A lone
        // Int member sits at 4 + 8 = 12, and the stream is 16 bytes.
        std::int32_t at = 4 + 8 * std::int32_t(m_members.size());
        std::string out = Le32(std::int32_t(m_members.size()));
        std::string data;
        for (const auto& [key, bytes] : m_members) {
            out += Le32(key) + Le32(at);
            at += std::int32_t(bytes.size());
            data += bytes;
        }
        return out + data;
    }
    static std::string Le32(std::int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

private:
    std::vector<std::pair<std::int32_t, std::string>> m_members;
};

// The save tests compare log lines in UTF-8.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_code = GetProcessCharCode();
        SetProcessCharCode(kCharCodeUtf8);
    }
    void TearDown() override { SetProcessCharCode(m_code); }

private:
    int m_code = 0;
};

} // namespace velmora::test

namespace velmora::test {

// Easing, time, delay and randomDelay are fixed, so only target, difference and direction vary
// between calls. `entire` is set only for kTweenTop.
inline CTextLayer::CTweenInfo Tween(int target, float difference, bool outgoing) {
    CTextLayer::CTweenInfo tween;
    tween.target = target;
    tween.entire = target == CTextLayer::kTweenTop;
    tween.easing = 7;
    tween.difference = difference;
    tween.time = 300;
    tween.delay = 20;
    tween.randomDelay = true;
    tween.outgoing = outgoing;
    return tween;
}

inline CFontProperty Font(float size, std::uint32_t color) {
    CFontProperty font;
    // The size is truncated to a byte, so 24.5 becomes 24.
    font.size = static_cast<std::uint8_t>(size);
    font.color = color;
    return font;
}

// A record whose every member differs from its reset value.
inline CGameRecord FullRecord() {
    // Every member is moved off its reset value, so a save and load round trip that drops or
    // resets any member shows a difference when records are compared.
    CGameRecord r;
    r.autoMode = true;
    r.autoModeAllowed = true;
    r.icons["message"].info = {true, "auto_icon"};
    r.commandSkip = true;
    r.controlSkip = true;
    r.skipUnread = true;
    r.addedMacros = {"macro2.iet"};
    r.alreadyReadTracking = false;
    // The caret carries its own line, status, saved block and pending block, each with a distinct
    // line number. A field read back into the wrong place would therefore not match.
    r.caret = CCaret("main.iet", 12);
    r.caret.m_status = kStatusClickWait;
    r.caret.m_savedBlock = Block("print", {{"data", "hello"}}, 4);
    r.caret.m_pending.push_back(Block("wait", {{"time", "10"}}, 3));
    r.callStack.push_back(CCaret("sub.iet", 3));
    r.callStack.push_back(CCaret("main.iet", 7));
    r.rclickAllowed = true;
    r.rclickFile = "menu.iet";
    r.trackedCall = true;
    r.trackedDepth = 2;
    r.autosaveMode = 2;
    r.debugMode = 1;
    r.debugLevel = 3;
    r.autoStopByClick = false;
    r.autoStopByStop = false;
    r.autoModeChannels = {"se1", "se2"};
    r.skipAllowed = false;
    r.avoidFile = "avoid.png";
    r.avoidWindowButton = 2;
    r.messageLayer = "message";
    r.messageLayerStack = {"system"};
    r.fontInit = Block("fontinit", {}, 2);
    r.inTweens["message"].tweens = {Tween(CTextLayer::kTweenAlpha, -1, false)};
    r.outTweens["message"].tweens = {Tween(CTextLayer::kTweenTop, 8.5f, true)};
    r.showTweens["system"].tweens = {Tween(CTextLayer::kTweenXScale, 0.25f, false)};
    r.hideTweens["system"].tweens = {Tween(CTextLayer::kTweenRotate, 90, true)};
    r.hidden = true;
    r.hideLayers = {"frame"};
    r.backlogHideLayers = {"frame", "buttons"};
    r.backlogName = "log";
    r.writeBacklog = true;
    r.includeFont = true;
    r.backlogAllowed = true;
    r.backlogIcons["message"].info = {true, "log_icon"};
    CGlyphInfo glyph;
    glyph.homing = true;
    glyph.clickEnabled = true;
    glyph.pageEnabled = true;
    glyph.clickLayer = "glyph";
    glyph.clickOffset = {4, -2};
    glyph.pageLayer = "pageglyph";
    glyph.pageOffset = {-6, 9};
    r.glyphs["message"].info = glyph;
    r.cursorHideDelay = 3000;
    r.pushHandlers[27] = Block("setonpush", {{"key", "27"}, {"label", "*menu"}});
    r.repeatPushHandlers[38] = Block("setonpush", {{"key", "38"}, {"repeat", "1"}});
    // Each of the kHandlerCount slots gets its own label, "*h0", "*h1" and so on, so two swapped
    // slots are told apart.
    for (int i = 0; i < CGameRecord::kHandlerCount; ++i)
        r.eventHandlers[static_cast<std::size_t>(i)] = Block("handler", {{"label", "*h" + std::to_string(i)}});
    r.windowButtonHandler = Block("setonwindowbutton", {{"label", "*close"}});
    r.dirChgHandler = Block("setondirchg", {{"label", "*turn"}});
    r.luaOnEnterFrame = "enter";
    r.luaOnClickWaitIn = "waitIn";
    r.luaOnClickWaitOut = "waitOut";
    r.luaOnSave = "saved";
    r.luaOnLoad = "loaded";
    r.luaOnDebugSkipOut = "skipped";
    r.textReplay["message"] = {Block("print", {{"data", "line one"}}), Block("rt")};
    r.fontStacks["message"] = {Font(24, 0xFFFFFF), Font(30, 0xFF0000)};
    r.firstReplayed["message"] = Block("glyph", {{"layer", "glyph"}});
    r.textTweens["message"] = Block("scetween", {{"mode", "add"}});
    r.secondReplayed["system"] = Block("automode", {{"layer", "auto_icon"}});
    r.layout["message"] = Block("indent", {{"pairs", "()"}});
    r.layerBlocks["bg"] = {Block("lyc", {{"id", "bg"}, {"file", "bg.png"}})};
    // The resume string is passed through as an opaque parameter value.
    r.runningTweens["box"] = {Block("lytween", {{"id", "box"}, {"resume", "1,0,280,0,3,2000,0,0,0,0,0,1,-500"}})};
    r.effects["rain"] = Block("seplay", {{"id", "rain"}, {"loop", "1"}});
    r.bgmPlaying = true;
    r.bgm = Block("splay", {{"file", "theme.ogg"}});
    r.keyConfig.SetRole(0, {1, 13});
    r.variables.SetString("f.name", "Alice");
    r.variables.SetInteger("f.count", 5);
    r.recreateLayers = {"message", "system"};
    r.backlog = std::make_shared<CBackLog>();
    CBackLog::CPage page;
    page.annotation = "chapter 1";
    page.bottom = 40;
    // One page is committed with an annotation and a bottom offset, and a downIn tween is added.
    // The backlog then has content beyond an empty default.
    r.backlog->CommitPage({Font(24, 0xFFFFFF)}, {Block("print", {{"data", "old line"}})}, false, page);
    r.backlog->downIn = {Tween(CTextLayer::kTweenLeft, 30, false)};
    return r;
}

} // namespace velmora::test
