// Tags that move the script position: the hidden jump, if/elseif/loop, tag, jump, call, return, exit, stop, macros.
#include "file/CharCode.h"
#include "script/TagParams.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr const char* kNotFound = "指定された場所は見つかりません。";

// `tag`'s data: items separated by ",", a backslash taking the next byte (or multibyte character) literally.
std::vector<std::string> SplitTagData(std::string_view data) {
    std::vector<std::string> items;
    if (data.empty())
        return items;
    const int code = GetProcessCharCode();
    std::string item;
    for (std::size_t pos = 0; pos < data.size();) {
        const char c = data[pos];
        if (c == '\\') {
            ++pos;
            if (pos < data.size()) {
                const std::size_t length = CharLength(data, pos, code);
                item.append(data.substr(pos, length));
                pos += length;
            }
            continue;
        }
        if (c == ',') {
            items.push_back(std::move(item));
            item.clear();
            ++pos;
            continue;
        }
        const std::size_t length = CharLength(data, pos, code);
        item.append(data.substr(pos, length));
        pos += length;
    }
    items.push_back(std::move(item));
    return items;
}

// Where a branch goes. The parser fills the target in when it meets the closing tag; a block left open at the end
// of its file (or a precompiled block without a target) leaves the script rather than restarting it at block 0.
std::int32_t BranchTarget(CVelmora& engine, const CScriptBlock& block) {
    if (block.HasParam(kHiddenIndex))
        return ParamInt(block, kHiddenIndex);
    const auto script = engine.CurrentScript();
    return script ? static_cast<std::int32_t>(script->m_blocks.size()) : 0;
}

void BranchUnlessTrue(CVelmora& engine, const CScriptBlock& block) {
    if (ParamInt(block, "estimate") == 0)
        engine.Caret().m_index = BranchTarget(engine, block);
}

} // namespace

void RegisterFlowTags(CVelmora& engine) {
    engine.Tags().Add("\x0Bgoto", CTagParameters::Any(), [&engine](const CScriptBlock& block, bool) {
        engine.Caret().m_index = BranchTarget(engine, block);
    });
    for (const char* name : {"if", "elseif", "loop"})
        engine.Tags().Add(name, {"estimate"},
                          [&engine](const CScriptBlock& block, bool) { BranchUnlessTrue(engine, block); });

    engine.Tags().Add("tag", {"data"}, [&engine](const CScriptBlock& block, bool restoring) {
        const std::vector<std::string> items = SplitTagData(ParamText(block, "data"));
        if (items.empty() || items.size() % 2 == 0) {
            engine.Error(1, block, "パラメータが不正です。");
            return;
        }
        CScriptBlock inner(items[0], {}, block.Line());
        inner.SetSourceFile(block.SourceFile());
        for (std::size_t i = 1; i + 1 < items.size(); i += 2)
            inner.SetParam(items[i], items[i + 1]);
        engine.Execute(inner, restoring);
    });

    engine.Tags().Add("jump", {"file", "label"}, [&engine](const CScriptBlock& block, bool) {
        if (engine.Jump(ParamText(block, "file"), ParamText(block, "label")))
            engine.Error(1, block, "%s", kNotFound);
    });
    engine.Tags().Add("call", {"file", "label"}, [&engine](const CScriptBlock& block, bool) {
        if (engine.Call(ParamText(block, "file"), ParamText(block, "label")))
            engine.Error(1, block, "%s", kNotFound);
    });
    engine.Tags().Add("return", {}, [&engine](const CScriptBlock&, bool) {
        if (engine.Return())
            engine.SetStatus(kStatusExit);
    });
    engine.Tags().Add("exit", {}, [&engine](const CScriptBlock&, bool) { engine.SetStatus(kStatusExit); });
    engine.Tags().Add("stop", {}, [&engine](const CScriptBlock&, bool) {
        if (IMessageService* messages = engine.Messages())
            messages->ShowPrintedText(engine.IsSkipping());
        engine.SetStatus(kStatusStopped);
        if (engine.SwitchState().autoStopByStop)
            engine.SetAutoMode(false, true);
    });

    engine.Tags().Add("macroadd", {"file"},
                      [&engine](const CScriptBlock& block, bool) { engine.AddMacroFile(ParamText(block, "file")); });
    engine.Tags().Add("macrodel", {"file"},
                      [&engine](const CScriptBlock& block, bool) { engine.RemoveMacroFile(ParamText(block, "file")); });
    // Their work is done when the script is loaded (lua) or belongs to other platforms.
    for (const char* name : {"lua", "statusbar", "vibrate", "trophy"})
        engine.Tags().Add(name, CTagParameters::Any(), [](const CScriptBlock&, bool) {});
}

} // namespace velmora
