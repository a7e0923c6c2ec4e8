// Fakes of the Lua host's services that record every call, and a fixture holding a host wired to them.
#pragma once

#include "file/CharCode.h"
#include "lua/Lua.h"
#include "platform/headless/HeadlessClipboard.h"
#include "platform/headless/ManualClock.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

// Sets the process character code for one test and puts the previous one back.
class CCharCodeScope {
public:
    // The previous code is read before it is changed and put back by the destructor; copying is
    // deleted so it is restored only once.
    explicit CCharCodeScope(int code) : m_previous(GetProcessCharCode()) { SetProcessCharCode(code); }
    ~CCharCodeScope() { SetProcessCharCode(m_previous); }
    CCharCodeScope(const CCharCodeScope&) = delete;
    CCharCodeScope& operator=(const CCharCodeScope&) = delete;

private:
    int m_previous;
};

// Answers the log's questions from public fields, with debug mode on at level 5 and depth 0 by
// default, and keeps every line and report it receives.
class CFakeLuaLog : public ILuaLog {
public:
    bool IsDebugMode() override { return debugMode; }
    int DebugLevel() override { return debugLevel; }
    std::size_t CallDepth() override { return depth; }
    void WriteConsole(const std::string& line) override { console.push_back(line); }
    // The report is stored before onReport runs, so a hook that inspects reports already sees it.
    void Report(int level, const std::string& text) override {
        reports.emplace_back(level, text);
        if (onReport)
            onReport(text);
    }

    bool debugMode = true;
    int debugLevel = 5;
    std::size_t depth = 0;
    std::vector<std::string> console;
    std::vector<std::pair<int, std::string>> reports;
    // What the engine's log does with a report besides showing it (the real one offers it to the log filter).
    std::function<void(const std::string&)> onReport;
};

class CFakeLuaVariables : public ILuaVariables {
public:
    // Every name asked is recorded, even an unknown one, which answers "0".
    std::string Value(const std::string& name) override {
        asked.push_back(name);
        const auto it = values.find(name);
        return it == values.end() ? "0" : it->second;
    }

    std::map<std::string, std::string> values;
    std::vector<std::string> asked;
};

class CFakeLuaFiles : public ILuaFiles {
public:
    // Exists records nothing; only Read adds to reads.
    bool Exists(const std::string& name) override { return files.count(name) != 0; }
    // True means failure: an unknown name leaves outBytes untouched.
    bool Read(const std::string& name, std::string& outBytes) override {
        reads.push_back(name);
        const auto it = files.find(name);
        if (it == files.end())
            return true;
        outBytes = it->second;
        return false;
    }
    void SetAlias(const std::string& alias, const std::string& path) override { aliases.emplace_back(alias, path); }

    std::map<std::string, std::string> files;
    std::vector<std::string> reads;
    std::vector<std::pair<std::string, std::string>> aliases;
};

// Answers engine queries from public fields and records every command, so a test can set the state
// a method reads and check the calls it made.
class CFakeLuaEngine : public ILuaEngine {
public:
    // The block is recorded before onExecute runs, so a nested call made from the hook lands after
    // it in executed.
    void ExecuteTag(const CLuaTagBlock& block) override {
        executed.push_back(block);
        if (onExecute)
            onExecute(block);
    }
    void EnqueueTag(const CLuaTagBlock& block) override { enqueued.push_back(block); }
    std::int32_t Status() override { return status; }
    // SetStatus only records, and Status keeps returning the status field, so a later
    // getScriptStatus does not see the new value.
    void SetStatus(std::int32_t value) override { statuses.push_back(value); }
    CLuaWaitReason WaitReason() override { return waitReason; }
    std::vector<CLuaStackEntry> ScriptStack() override { return stack; }
    void SetScriptPosition(const std::string& file, std::int32_t index) override {
        positions.emplace_back(file, index);
    }
    // An unknown file or an index outside 0 to size minus one returns true and leaves outBlock
    // alone; the bounds are checked as 32-bit signed values before the index is converted.
    bool ScriptBlock(const std::string& file, std::int32_t index, CLuaTagBlock& outBlock) override {
        const auto it = scripts.find(file);
        if (it == scripts.end() || index < 0 || index >= static_cast<std::int32_t>(it->second.size()))
            return true;
        outBlock = it->second[static_cast<std::size_t>(index)];
        return false;
    }
    std::vector<std::int32_t> CurrentScriptLines() override {
        std::vector<std::int32_t> lines;
        // operator[] adds an empty script for an unknown current name, so the result is then
        // empty; entry i of the result is the line of block i.
        for (const CLuaTagBlock& block : scripts[current])
            lines.push_back(block.line);
        return lines;
    }
    std::int32_t FindCurrentLabel(const std::string& label) override {
        const auto it = labels.find(label);
        // The fake answers -1 for a label that is not in the map.
        return it == labels.end() ? -1 : it->second;
    }
    void SetDebugSkipTarget(std::int32_t index) override { skipTargets.push_back(index); }
    // Gives 100, 101, 102 and so on, one value per call.
    std::int32_t Random() override { return nextRandom++; }

    std::int32_t status = 0;
    CLuaWaitReason waitReason;
    std::vector<CLuaStackEntry> stack;
    std::map<std::string, std::vector<CLuaTagBlock>> scripts;
    std::string current;
    std::map<std::string, std::int32_t> labels; // of the current script
    std::int32_t nextRandom = 100;
    // What running a tag does besides being recorded (a tag may call back into Lua).
    std::function<void(const CLuaTagBlock&)> onExecute;

    std::vector<CLuaTagBlock> executed;
    std::vector<CLuaTagBlock> enqueued;
    std::vector<std::int32_t> statuses;
    std::vector<std::pair<std::string, std::int32_t>> positions;
    std::vector<std::int32_t> skipTargets;
};

class CFakeLuaInput : public ILuaInput {
public:
    // Every query is recorded, and the answer depends only on whether the key is present in down,
    // whatever the query kind or the mapped value.
    bool KeyState(EKeyQuery query, int key) override {
        queries.emplace_back(query, key);
        return down.count(key) != 0;
    }
    CLuaPoint MousePoint() override { return mouse; }
    int TouchCount() override { return static_cast<int>(touches.size()); }
    // Returns the map by value, so later changes to touches do not reach a table already handed
    // out.
    std::map<std::int32_t, CLuaPoint> Touches() override { return touches; }
    CLuaInputGeometry Geometry() override { return geometry; }
    // These setters only record, and nothing they set changes later answers.
    void SetTouchLimit(int limit) override { touchLimits.push_back(limit); }
    void SetFlickSensitivity(int sensitivity) override { flickSensitivities.push_back(sensitivity); }
    void OverrideKey(int key, int status) override { overrides.emplace_back(key, status); }

    std::map<int, bool> down;
    CLuaPoint mouse;
    std::map<std::int32_t, CLuaPoint> touches;
    CLuaInputGeometry geometry;

    std::vector<std::pair<EKeyQuery, int>> queries;
    std::vector<int> touchLimits;
    std::vector<int> flickSensitivities;
    std::vector<std::pair<int, int>> overrides;
};

class CFakeLuaDisplay : public ILuaDisplay {
public:
    // Each call is kept as one text line, its verb and argument, in call order.
    void BindSurface(const std::string& name) override { calls.push_back("bind " + name); }
    void UnbindSurface(const std::string& name) override { calls.push_back("unbind " + name); }
    void RestoreFontCache(const std::string& prefix) override { calls.push_back("font " + prefix); }

    std::vector<std::string> calls;
};

// A host wired to fresh fakes. Lua code run through Run() sees the engine object as `e` and a helper `show` that
// turns any value into a stable text; Result() is what the chunk handed to e:setHttpResponse.
class CLuaFixture {
public:
    // services holds only pointers to this fixture's fakes, and the limits go straight to CLua.
    explicit CLuaFixture(const CLuaState::CLimits& limits = {}) {
        CLuaServices services;
        services.log = &log;
        services.variables = &variables;
        services.files = &files;
        services.engine = &engine;
        services.input = &input;
        services.display = &display;
        services.clipboard = &clipboard;
        services.clock = &clock;
        lua = std::make_unique<CLua>(services, limits);
        (void)lua->RunString(kShow);
        // show is defined before any test code runs, and whatever that run printed or reported is
        // cleared so tests start with empty logs.
        log.console.clear();
        log.reports.clear();
    }

    // Runs "local e = ... " followed by code; true on failure.
    [[nodiscard]] bool Run(const std::string& code) { return lua->RunString("local e = ...\n" + code); }
    // Runs code and returns show(value of expr), or "error: <text>" when the chunk fails.
    std::string Eval(const std::string& expr) {
        // The value goes through show and then setHttpResponse, and Text gives it back; on failure
        // Text holds the error instead, marked with the prefix.
        if (Run("e:setHttpResponse(show(" + expr + "))"))
            return "error: " + lua->Text();
        return lua->Text();
    }

    CFakeLuaLog log;
    CFakeLuaVariables variables;
    CFakeLuaFiles files;
    CFakeLuaEngine engine;
    CFakeLuaInput input;
    CFakeLuaDisplay display;
    CHeadlessClipboard clipboard;
    CManualClock clock;
    // Declared last, so it is destroyed first, while the fakes it points to still exist.
    std::unique_ptr<CLua> lua;

private:
    // Strings quoted, numbers in %.14g, tables with keys sorted by their text, nested.
    static constexpr const char* kShow = R"(
        function show(v, seen)
            local t = type(v)
            if t == "string" then return string.format("%q", v) end
            if t ~= "table" then return tostring(v) end
            seen = seen or {}
            if seen[v] then return "<cycle>" end
            seen[v] = true
            local keys = {}
            for k in pairs(v) do keys[#keys + 1] = k end
            table.sort(keys, function(a, b) return show(a) < show(b) end)
            local parts = {}
            for _, k in ipairs(keys) do parts[#parts + 1] = show(k) .. "=" .. show(v[k], seen) end
            seen[v] = nil
            return "{" .. table.concat(parts, ",") .. "}"
        end
    )";
};

} // namespace velmora::test
