// The mode tags: automode, skip, alreadyread and hide.
#include "script/TagParams.h"
#include "script/Velmora.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"

namespace velmora {

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty())
        return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

namespace {

void AutoMode(CMessageLayers& messages, const CScriptBlock& block) {
    CVelmora& engine = messages.Engine();
    CEngineSwitches& switches = engine.Switches();
    // Turned off first, so that the indicator shown now is the one hidden.
    switches.autoModeAllowed = ParamSwitch(block, "allow");
    if (!switches.autoModeAllowed && switches.autoMode)
        engine.SetAutoMode(false, true);
    CIconInfo& icon = messages.Current().icon;
    const std::string* layer = block.FindParam("layer");
    icon.enabled = layer != nullptr;
    icon.layer = layer ? *layer : std::string();
    if (block.HasParam("stopbyclick"))
        switches.autoStopByClick = ParamSwitch(block, "stopbyclick");
    if (block.HasParam("stopbystop"))
        switches.autoStopByStop = ParamSwitch(block, "stopbystop");
    if (const std::string* channels = block.FindParam("syncse"))
        switches.autoModeChannels = SplitList(*channels);
}

} // namespace

void RegisterMessageModeTags(CMessageLayers& messages) {
    CMessageLayers* m = &messages;
    CVelmora& engine = messages.Engine();
    engine.Register("automode", [m](const CScriptBlock& block, bool) { AutoMode(*m, block); });
    engine.Register("skip", [&engine](const CScriptBlock& block, bool) {
        engine.SetSkipAllowed(ParamSwitch(block, "allow"));
        if (block.HasParam("unread"))
            engine.Switches().skipUnreadAllowed = ParamSwitch(block, "unread");
    });
    engine.Register("alreadyread", [&engine](const CScriptBlock& block, bool) {
        engine.Switches().alreadyReadTracking = ParamSwitch(block, "mode");
    });
    engine.Register("hide", [&engine](const CScriptBlock& block, bool) {
        CEngineSwitches& switches = engine.Switches();
        switches.hideAllowed = ParamSwitch(block, "allow");
        if (const std::string* window = block.FindParam("window"))
            switches.hideLayers = SplitList(*window);
    });
}

} // namespace velmora
