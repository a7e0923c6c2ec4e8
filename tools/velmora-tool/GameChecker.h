// The author's checker: reads every scenario of a game and finds what would fail only when the game reaches it.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velmora {

class CScriptBlock;
class CVelmora;
struct CParsedScript;

namespace tool {

struct CCheckFinding {
    std::string file;
    int line = 0;
    bool error = true;   // false: a warning
    std::string message; // UTF-8
};

// What the checker asks of the game's files.
struct CCheckFiles {
    // Whether a file of this exact name opens (loose or in an archive).
    std::function<bool(const std::string& name)> opens;
    // Whether the image loaders find and decode the image (also named without its extension).
    std::function<bool(const std::string& name)> imageLoads;
};

class CGameChecker {
public:
    // The engine knows the tags (its registry) and loads scripts as the game would; charCode is the game's.
    CGameChecker(CVelmora& engine, CCheckFiles files, int charCode);

    // Checks every named scenario; the findings come out in scenario order, then line order.
    void Check(const std::vector<std::string>& scenarios);
    const std::vector<CCheckFinding>& Findings() const { return m_findings; }
    int ErrorCount() const;

private:
    void CollectMacros(const std::vector<std::string>& scenarios);
    void CheckScript(const std::string& name, const CParsedScript& script);
    void CheckBlock(const std::string& name, const CScriptBlock& block);
    void CheckTarget(const std::string& name, const CScriptBlock& block, const std::string& file,
                     const std::string& label);
    void CheckFileParams(const std::string& name, const CScriptBlock& block);
    // The cached script (loading it on first use), or null when it cannot be loaded.
    const CParsedScript* Script(const std::string& name, std::string* outResolved = nullptr);
    void Report(const std::string& file, int line, bool error, const std::string& engineText);

    CVelmora& m_engine;
    CCheckFiles m_files;
    int m_charCode;
    std::set<std::string> m_macros;
    std::vector<CCheckFinding> m_findings;
};

} // namespace tool
} // namespace velmora
