// A debug host with fixed data that records what the server asked of it.
#pragma once

#include "net/DebugHost.h"

#include <map>

namespace velmora::test {

// Each call answers from the public fields below, which a test can change before making a request;
// SaveFontCache and RunLua also record their arguments.
class CFakeDebugHost : public IDebugHost {
public:
    std::vector<std::pair<std::string, std::string>> Variables() override {
        // The answer comes from a std::map, so the variables are listed in name order.
        return {variables.begin(), variables.end()};
    }
    std::optional<std::string> Variable(const std::string& name) override {
        const auto it = variables.find(name);
        // An unknown name gives no value.
        return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::vector<CDebugPosition> Trace() override { return trace; }
    CDebugMemory Memory() override { return memory; }
    CDebugLayer Layers() override { return layers; }
    void SaveFontCache(const std::string& prefix) override { fontCachePrefixes.push_back(prefix); }
    std::string RunLua(const std::string& chunk, const std::string* function) override {
        luaCalls.emplace_back(chunk, function ? *function : "<none>");
        return luaAnswer;
    }

    // The server tests expect 1000, the value of s.bgmvol, as an answer body; t.text holds a
    // newline.
    std::map<std::string, std::string> variables{{"s.bgmvol", "1000"}, {"t.text", "line1\nline2"}};
    std::vector<CDebugPosition> trace{{"main.iet", 12}, {"sub.iet", 40}, {"main.iet", 3}};
    CDebugMemory memory{{{"bg.png", 1000}, {"chara.png", 24}}, {{"old.png", 5}}, 262144};
    CDebugLayer layers{"", {{"visible", "1"}}, {{"bg", {{"x", "0"}, {"y", "0"}}, {}}, {"msg", {{"alpha", "255"}}, {}}}};
    std::string luaAnswer = "lua says hi";
    std::vector<std::string> fontCachePrefixes;
    std::vector<std::pair<std::string, std::string>> luaCalls;
};

} // namespace velmora::test
