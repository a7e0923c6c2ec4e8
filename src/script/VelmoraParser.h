// CVelmoraParser: the scenario language on top of the scanner (blocks, labels, line tags, directives,
// automatic insertions, control structures and raw lua text).
#pragma once

#include "file/Ini.h"
#include "script/ParsedScript.h"
#include "script/ScriptParser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CVelmoraParser : public CScriptParser {
public:
    // `tagSettings` is the parsed "tag.ini", null when the game has none.
    explicit CVelmoraParser(int charCode, std::shared_ptr<const CIni> tagSettings = nullptr);

    const CParsedScript& Result() const { return m_result; }
    // Moves the blocks, labels and warnings out.
    CParsedScript TakeResult();

    // Parses `text` into a fresh result (the convenience form of SetTextView, Parse and TakeResult).
    static CParsedScript ParseText(std::string_view text, int charCode,
                                   std::shared_ptr<const CIni> tagSettings = nullptr, IWarningSink* sink = nullptr);

protected:
    void OnOneCharCommand(char command) override;
    void OnTag(std::string name, CParams params) override;
    void OnLineCommand(std::string_view command, std::string name, CItems items) override;
    void OnLineTag(std::string name, CItems items) override;
    void OnText(std::string text) override;
    void OnBlankLine() override;
    void OnLineHead() override;
    void OnLineEnd(std::string_view lastChar) override;

private:
    void EmitTag(std::string name, CParams params);
    void Directive(const std::string& name, const CParams& params);
    void Push(std::string name, CParams params, int line);
    // A negative target leaves the index to be patched later.
    void PushHiddenJump(int target);
    void SetHiddenIndex(int block, int target);
    void WarnText(std::string_view utf8Message, int line = -1);
    // Closes every if and loop still open at the end of the text: each is reported and leaves the script.
    void CloseOpenBlocks();
    int Next() const { return static_cast<int>(m_result.m_blocks.size()); }

    void If(CParams params);
    void ElseIf(CParams params);
    void Else();
    void EndIf();
    void Loop(CParams params);
    void EndLoop();

    std::shared_ptr<const CIni> m_tagSettings;
    CParsedScript m_result;
    std::vector<int> m_ifStack;
    std::vector<int> m_ifLines;
    std::vector<std::vector<int>> m_endJumps;
    std::vector<int> m_loopStack;
    std::string m_blankLineText;
    std::string m_lineHeadText;
    std::string m_lineEndText;
    std::map<std::string, std::string> m_lineEndByChar;
};

} // namespace velmora
