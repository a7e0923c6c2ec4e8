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

void BranchUnlessTrue(CVelmora& engine, const CScriptBlock& block) {
    if (ParamInt(block, "estimate") == 0)
        engine.Caret().m_index = ParamInt(block, "\x0Bindex");
}

} // namespace

void RegisterFlowTags(CVelmora& engine) {
    engine.Register("\x0Bgoto", [&engine](const CScriptBlock& block, bool) {
        engine.Caret().m_index = ParamInt(block, "\x0Bindex");
    });
    for (const char* name : {"if", "elseif", "loop"})
        engine.Register(name, [&engine](const CScriptBlock& block, bool) { BranchUnlessTrue(engine, block); });

    engine.Register("tag", [&engine](const CScriptBlock& block, bool restoring) {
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

    engine.Register("jump", [&engine](const CScriptBlock& block, bool) {
        if (engine.Jump(ParamText(block, "file"), ParamText(block, "label")))
            engine.Error(1, block, "%s", kNotFound);
    });
    engine.Register("call", [&engine](const CScriptBlock& block, bool) {
        if (engine.Call(ParamText(block, "file"), ParamText(block, "label")))
            engine.Error(1, block, "%s", kNotFound);
    });
    engine.Register("return", [&engine](const CScriptBlock&, bool) {
        if (engine.Return())
            engine.SetStatus(kStatusExit);
    });
    engine.Register("exit", [&engine](const CScriptBlock&, bool) { engine.SetStatus(kStatusExit); });
    engine.Register("stop", [&engine](const CScriptBlock&, bool) {
        if (IMessageService* messages = engine.Messages())
            messages->ShowPrintedText(engine.IsSkipping());
        engine.SetStatus(kStatusStopped);
        if (engine.Switches().autoStopByStop)
            engine.SetAutoMode(false, true);
    });

    engine.Register("macroadd", [&engine](const CScriptBlock& block, bool) {
        const std::string& file = ParamText(block, "file");
        std::vector<std::string>& files = engine.MacroFiles();
        // An empty name would make every unknown tag a call into the current script.
        if (file.empty())
            return;
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    });
    engine.Register("macrodel", [&engine](const CScriptBlock& block, bool) {
        std::vector<std::string>& files = engine.MacroFiles();
        const auto it = std::find(files.begin(), files.end(), ParamText(block, "file"));
        if (it != files.end())
            files.erase(it);
    });
    // Their work is done when the script is loaded (lua) or belongs to other platforms.
    for (const char* name : {"lua", "statusbar", "vibrate", "trophy"})
        engine.Register(name, [](const CScriptBlock&, bool) {});
}

} // namespace velmora
