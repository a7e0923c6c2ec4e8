// The author's checker: reads every scenario of a game and finds what would fail only when the game reaches it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velmora {

class CScriptBlock;
class CVelmora;
struct CParsedScript;

namespace tool {

class COverflowCheck;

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
    // The size of the image when it loads; true on failure. Unset: sizes are unknown.
    std::function<bool(const std::string& name, int& outWidth, int& outHeight)> imageSize;
    // The game's screen, to tell which layers cover it.
    int screenWidth = 0, screenHeight = 0;
};

class CGameChecker {
public:
    // The engine knows the tags (its registry) and loads scripts as the game would; charCode is the game's.
    CGameChecker(CVelmora& engine, CCheckFiles files, int charCode);
    ~CGameChecker();

    // Checks every named scenario; the findings come out in scenario order, then line order.
    void Check(const std::vector<std::string>& scenarios);
    const std::vector<CCheckFinding>& Findings() const { return m_findings; }
    int ErrorCount() const;

private:
    void CollectMacros(const std::vector<std::string>& scenarios);
    void CheckScript(const std::string& name, const CParsedScript& script);
    void CheckBlock(const std::string& name, const CScriptBlock& block);
    // Spans a tag opens and another closes (font, chgmsg, ruby, link) that are not closed, or closed twice.
    void CheckPairs(const std::string& name, const CParsedScript& script);
    void CheckTarget(const std::string& name, const CScriptBlock& block, const std::string& file,
                     const std::string& label);
    // context follows the message (how the file came to the block).
    void CheckFileParams(const std::string& name, const CScriptBlock& block, const std::string& context = {});
    // Layers made after a full-screen sibling whose names stack them under it.
    void CheckStacking(const std::string& name, const CParsedScript& script);
    // Files a macro's body names through the parameters the call passes literally, reported at the call.
    void CheckMacroFiles(const std::string& name, const CScriptBlock& call);
    // Lua chunks: an embedded one (its block's line is the line it starts on) and the files they include, each
    // compiled once.
    void CheckLuaChunk(const std::string& file, const std::string& source, int firstLine);
    void CheckLuaIncludes(const std::string& file, const std::string& source, int firstLine);
    // The cached script (loading it on first use), or null when it cannot be loaded.
    const CParsedScript* Script(const std::string& name, std::string* outResolved = nullptr);
    void Report(const std::string& file, int line, bool error, const std::string& engineText);

    std::unique_ptr<COverflowCheck> m_pages;
    CVelmora& m_engine;
    CCheckFiles m_files;
    int m_charCode;
    std::map<std::string, std::string> m_macros; // macro name -> the macro file defining it
    std::vector<CCheckFinding> m_findings;
    std::set<std::string> m_luaFiles; // included Lua files already checked
};

} // namespace tool
} // namespace velmora
