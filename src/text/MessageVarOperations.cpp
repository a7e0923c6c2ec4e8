// The var tag's operations on message layers: get_message_layer_width, get_message_layer_height and
// get_message_tags.
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/BlockText.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"
#include "variables/VelmoraVariables.h"

namespace velmora {

namespace {

void MessageTags(CMessageLayers& messages, const CScriptBlock& block) {
    const std::string& id = ParamText(block, "id");
    // If id names no existing layer, nothing is written and the target variable keeps its value.
    if (!messages.Find(id))
        return;
    // Static empty vectors let both branches below bind to live const lvalues of one type, so the
    // ternaries yield references and nothing is copied.
    static const std::vector<CFontProperty> kNoFonts;
    static const std::vector<CScriptBlock> kNoBlocks;
    // The page is looked up by id, not from the current layer, so another layer's page in progress
    // can be read.
    const CMessagePageRecorder::CPage* page = messages.Recorder().PageInProgress(id);
    WriteBlockTexts(messages.Context().variables, ParamText(block, "name"), page ? page->startFonts : kNoFonts,
                    page ? page->blocks : kNoBlocks, ParamFlag(block, "allfont"));
}

} // namespace

void RegisterMessageVarOperations(CMessageLayers& messages) {
    CMessageLayers* m = &messages;
    const CTagContext& context = messages.Context();
    // Width and height come from the current layer, not from an id, and are cast to a 32-bit
    // integer for the variable named by name.
    context.tags.AddVarOperation("get_message_layer_width", [m](const CScriptBlock& block, const std::string&) {
        m->Context().variables.SetInteger(ParamText(block, "name"),
                                          static_cast<std::int32_t>(m->Current().layer->GetTextWidth()));
    });
    context.tags.AddVarOperation("get_message_layer_height", [m](const CScriptBlock& block, const std::string&) {
        m->Context().variables.SetInteger(ParamText(block, "name"),
                                          static_cast<std::int32_t>(m->Current().layer->GetTextHeight()));
    });
    // The operation's string argument is ignored; get_message_tags reads only the block's id, name
    // and allfont parameters.
    context.tags.AddVarOperation("get_message_tags",
                                 [m](const CScriptBlock& block, const std::string&) { MessageTags(*m, block); });
}

} // namespace velmora
