// CVelmora: construction, the tag registry, parameter preparation and dispatch, macros, the log.
#include "script/Velmora.h"

#include "script/BlockText.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <new>

namespace velmora {

CVelmora::CVelmora() : m_random(static_cast<std::uint32_t>(std::time(nullptr))) {
    m_variables.AddQuoteChar('\'');
    m_macroFiles = {"macro.iet"};
    InstallScriptLoader();
}

CVelmora::~CVelmora() = default;

void CVelmora::Execute(const CScriptBlock& block, bool restoring) {
    // An allocation that fails inside a tag (a huge image, a string a script keeps doubling) ends that tag alone:
    // what it allocated is released on the way out, and the game goes on with the next block.
    try {
        if (block.Name().empty())
            return;
        bool needsPreparing = false;
        for (const auto& [name, value] : block.Params()) {
            if (!value.empty() && value[0] == '$') {
                needsPreparing = true;
                break;
            }
        }
        if (!needsPreparing) {
            if (m_log.Mode() != CEngineLog::kModeOff && !restoring && block.Name()[0] != '\x0B')
                Trace(block, nullptr);
            Dispatch(block, restoring);
            return;
        }
        CScriptBlock prepared(block);
        for (auto& [name, value] : prepared.Params()) {
            if (!value.empty() && value[0] == '$')
                value = m_variables.EvaluateParameter(value);
        }
        if (m_log.Mode() != CEngineLog::kModeOff && !restoring && block.Name()[0] != '\x0B')
            Trace(block, &prepared);
        Dispatch(prepared, restoring);
    } catch (const std::bad_alloc&) {
        Error(1, block, "メモリが不足しているため、このタグを実行できませんでした。");
    }
}

void CVelmora::Trace(const CScriptBlock& block, const CScriptBlock* prepared) {
    if (!m_log.IsEnabled(3))
        return;
    const std::string params = TraceParameterText(block, prepared);
    if (block.Line() > 0)
        Log(3, "%s(%d): [%s%s]", m_caret.m_script.c_str(), block.Line(), block.Name().c_str(), params.c_str());
    else if (block.Line() < 0)
        Log(3, "%s(%lld): [%s%s]", block.SourceFile().c_str(), -static_cast<long long>(block.Line()),
            block.Name().c_str(), params.c_str());
    else
        Log(3, "[%s%s]", block.Name().c_str(), params.c_str());
}

void CVelmora::Dispatch(const CScriptBlock& block, bool restoring) {
    if (m_lua && block.Line() >= 0 && m_lua->FilterTag(block))
        return;
    if (const CTagRegistry::CTag* tag = m_tags.Find(block.Name())) {
        tag->handler(block, restoring);
        return;
    }
    UnknownTag(block);
}

void CVelmora::UnknownTag(const CScriptBlock& block) {
    // The last macro file added wins, so a later macroadd hides a macro of the same name.
    const std::vector<std::string> files = m_macroFiles;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (Call(*it, block.Name()))
            continue;
        if (CVelmoraVariables* scope = m_variables.InnermostScope()) {
            for (const auto& [name, value] : block.Params())
                scope->SetString(name, value);
        }
        return;
    }
    Error(1, block, "未知のタグ、または未定義のマクロです。");
}

void CVelmora::SetLua(ILuaService* lua) {
    m_lua = lua;
    if (lua)
        m_log.SetFilter([lua](const std::string& line) { return lua->FilterLog(line); });
    else
        m_log.SetFilter(nullptr);
}

void CVelmora::LogText(int level, std::string_view text) {
    m_log.Write(level, m_callStack.size(), text);
}

void CVelmora::ReportText(int level, const CScriptBlock& block, std::string_view message) {
    std::string line;
    if (block.Line() > 0)
        line = m_caret.m_script + "(" + std::to_string(block.Line()) + "): ";
    else if (block.Line() < 0 && !block.SourceFile().empty())
        line = block.SourceFile() + "(" + std::to_string(-static_cast<std::int64_t>(block.Line())) + "): ";
    // A long block (an 80 KB tag) is shortened rather than the message after it, which says what went wrong.
    std::string text = ErrorBlockText(block);
    constexpr std::string_view kCut = "...";
    const std::size_t fixed = line.size() + 1 + message.size() + kCut.size();
    if (line.size() + text.size() + 1 + message.size() > CEngineLog::kMaxMessage && fixed < CEngineLog::kMaxMessage) {
        text.resize(CEngineLog::kMaxMessage - fixed);
        text += kCut;
    }
    line += text;
    line += ' ';
    line += message;
    if (line.size() > CEngineLog::kMaxMessage)
        line.resize(CEngineLog::kMaxMessage);
    m_log.Write(level, m_callStack.size(), line);
}

void CVelmora::AddMacroFile(const std::string& file) {
    // An empty name would make every unknown tag a call into the current script.
    if (!file.empty() && std::find(m_macroFiles.begin(), m_macroFiles.end(), file) == m_macroFiles.end())
        m_macroFiles.push_back(file);
}

void CVelmora::RemoveMacroFile(const std::string& file) {
    const auto it = std::find(m_macroFiles.begin(), m_macroFiles.end(), file);
    if (it != m_macroFiles.end())
        m_macroFiles.erase(it);
}

std::int32_t CVelmora::NextRandom() {
    // The high half of each 32-bit draw: uniform over 0 … 65535 and the same on every platform.
    return static_cast<std::int32_t>(m_random() >> 16);
}

} // namespace velmora
