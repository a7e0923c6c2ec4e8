// The var tag's operations on message layers: get_message_layer_width, get_message_layer_height and
// get_message_tags.
#include "file/CharCode.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"
#include "variables/VelmoraVariables.h"

namespace velmora {

namespace {

// name {"," parameter "," value}, with each comma of a value written "\,"; a comma that is the trail byte of a
// multibyte character is left alone.
std::string BlockText(const CScriptBlock& block) {
    const int code = GetProcessCharCode();
    std::string text = block.Name();
    for (const auto& [name, value] : block.Params()) {
        text += ',';
        text += name;
        text += ',';
        for (std::size_t pos = 0; pos < value.size();) {
            const std::size_t length = CharLength(value, pos, code);
            if (length == 1 && value[pos] == ',')
                text += '\\';
            text.append(value, pos, length);
            pos += length;
        }
    }
    return text;
}

void MessageTags(CMessageLayers& messages, const CScriptBlock& block) {
    const std::string& id = ParamText(block, "id");
    if (!messages.Find(id))
        return;
    const std::string& name = ParamText(block, "name");
    std::vector<std::string> entries;
    if (const CMessagePageRecorder::CPage* page = messages.Recorder().PageInProgress(id)) {
        if (ParamFlag(block, "allfont"))
            for (const CFontProperty& font : page->startFonts)
                entries.push_back(font.ToText());
        for (const CScriptBlock& recorded : page->blocks)
            entries.push_back(BlockText(recorded));
    }
    CVelmoraVariables& variables = messages.Context().variables;
    variables.SetInteger(name + ".size", static_cast<std::int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        variables.SetString(name + "." + std::to_string(i), entries[i]);
}

} // namespace

void RegisterMessageVarOperations(CMessageLayers& messages) {
    CMessageLayers* m = &messages;
    const CTagContext& context = messages.Context();
    context.tags.AddVarOperation("get_message_layer_width", [m](const CScriptBlock& block, const std::string&) {
        m->Context().variables.SetInteger(ParamText(block, "name"),
                                          static_cast<std::int32_t>(m->Current().layer->GetTextWidth()));
    });
    context.tags.AddVarOperation("get_message_layer_height", [m](const CScriptBlock& block, const std::string&) {
        m->Context().variables.SetInteger(ParamText(block, "name"),
                                          static_cast<std::int32_t>(m->Current().layer->GetTextHeight()));
    });
    context.tags.AddVarOperation("get_message_tags",
                                 [m](const CScriptBlock& block, const std::string&) { MessageTags(*m, block); });
}

} // namespace velmora
