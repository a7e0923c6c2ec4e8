// The message layer tags chgmsg and /chgmsg, and the click-wait glyph tag glyph.
#include "script/IScriptMachine.h"
#include "script/IScriptReport.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"

namespace velmora {

namespace {

constexpr const char* kChanged = "メッセージレイヤーが %s に変更されました。";

void ChangeLayer(CMessageLayers& messages, const CScriptBlock& block) {
    const CTagContext& context = messages.Context();
    // The glyph belongs to the layer being left.
    messages.ShowClickWaitGlyph(false);
    if (ParamSwitch(block, "stack"))
        messages.ChgmsgStack().push_back(messages.CurrentName());
    const std::string* id = block.FindParam("id");
    // Without an id, the layer is named after the machine's next random number.
    const std::string name = id ? *id : std::to_string(context.machine.NextRandom());
    // layered is passed as a pointer that is null when absent; /chgmsg always passes null.
    messages.Select(name, block.FindParam("layered"));
    // The new layer's name is reported at level 3 after it is selected.
    context.report.Error(3, block, kChanged, name.c_str());
}

void EndChangeLayer(CMessageLayers& messages, const CScriptBlock& block) {
    const CTagContext& context = messages.Context();
    std::vector<std::string>& stack = messages.ChgmsgStack();
    // On an empty stack only the current name is reported. The glyph stays shown and the layer
    // stays selected.
    if (stack.empty()) {
        context.report.Error(3, block, "対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは %s です。",
                             messages.CurrentName().c_str());
        return;
    }
    messages.ShowClickWaitGlyph(false);
    // The last pushed name is taken first, so nested stacked chgmsg tags unwind in reverse order.
    const std::string name = stack.back();
    stack.pop_back();
    messages.Select(name, nullptr);
    context.report.Error(3, block, kChanged, name.c_str());
}

void Glyph(CMessageLayers& messages, const CScriptBlock& block) {
    CGlyphInfo& glyph = messages.Current().glyph;
    const std::string* layer = block.FindParam("layer");
    // A glyph tag without layer turns the click glyph off, because clickEnabled follows whether
    // layer is present.
    glyph.clickEnabled = layer != nullptr;
    glyph.clickLayer = layer ? *layer : std::string();
    glyph.clickOffset = {ParamInt(block, "left"), ParamInt(block, "top")};
    if (const std::string* pageLayer = block.FindParam("rplayer")) {
        glyph.pageEnabled = true;
        glyph.pageLayer = *pageLayer;
        glyph.pageOffset = {ParamInt(block, "rpleft"), ParamInt(block, "rptop")};
    } else {
        // Without rplayer the page glyph copies the click glyph, including whether it is off.
        glyph.pageEnabled = glyph.clickEnabled;
        glyph.pageLayer = glyph.clickLayer;
        glyph.pageOffset = glyph.clickOffset;
    }
    // homing is changed only when given, so it carries over from earlier glyph tags.
    if (block.HasParam("homing"))
        glyph.homing = ParamSwitch(block, "homing");
}

} // namespace

void RegisterMessageLayerTags(CMessageLayers& messages) {
    // None of these handlers record into the page, and they ignore the restoring flag.
    CMessageLayers* m = &messages;
    const CTagContext& context = messages.Context();
    context.tags.Add("chgmsg", {"id", "stack", "layered"},
                     [m](const CScriptBlock& block, bool) { ChangeLayer(*m, block); });
    context.tags.Add("/chgmsg", {}, [m](const CScriptBlock& block, bool) { EndChangeLayer(*m, block); });
    context.tags.Add("glyph", {"layer", "left", "top", "rplayer", "rpleft", "rptop", "homing"},
                     [m](const CScriptBlock& block, bool) { Glyph(*m, block); });
}

} // namespace velmora
