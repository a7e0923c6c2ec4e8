// The mode tags: automode, skip, alreadyread and hide.
#include "script/IEngineModes.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"

namespace velmora {

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    // An empty text gives no entries, but other text keeps empty pieces: "a,,b" gives "a", "",
    // "b", and "a," gives "a", "".
    if (text.empty())
        return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // If no comma is left, npos as the length takes the piece to the end of the text; no
        // spaces are trimmed.
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

namespace {

void AutoMode(CMessageLayers& messages, const CScriptBlock& block) {
    IEngineModes& modes = messages.Context().modes;
    // Turned off first, so that the indicator shown now is the one hidden.
    modes.AllowAutoMode(ParamSwitch(block, "allow"));
    CIconInfo& icon = messages.Current().icon;
    const std::string* layer = block.FindParam("layer");
    // An automode tag without layer turns the icon off, because enabled follows whether layer is
    // present.
    icon.enabled = layer != nullptr;
    icon.layer = layer ? *layer : std::string();
    // The two stop settings and the sound channels change only when given, so earlier values carry
    // over.
    if (block.HasParam("stopbyclick"))
        modes.SetAutoModeStopByClick(ParamSwitch(block, "stopbyclick"));
    if (block.HasParam("stopbystop"))
        modes.SetAutoModeStopByStop(ParamSwitch(block, "stopbystop"));
    if (const std::string* channels = block.FindParam("syncse"))
        modes.SetAutoModeSoundChannels(SplitList(*channels));
}

} // namespace

void RegisterMessageModeTags(CMessageLayers& messages) {
    CMessageLayers* m = &messages;
    // These tags change engine modes only. They are not recorded into the page, so a rebuilt page
    // does not replay them.
    CTagRegistry& tags = messages.Context().tags;
    tags.Add("automode", {"layer", "stopbyclick", "stopbystop", "syncse", "allow"},
             [m](const CScriptBlock& block, bool) { AutoMode(*m, block); });
    tags.Add("skip", {"allow", "unread"}, [m](const CScriptBlock& block, bool) {
        IEngineModes& modes = m->Context().modes;
        // allow is applied on every skip tag, while the unread setting changes only when given.
        modes.SetSkipAllowed(ParamSwitch(block, "allow"));
        if (block.HasParam("unread"))
            modes.AllowUnreadSkip(ParamSwitch(block, "unread"));
    });
    tags.Add("alreadyread", {"mode"}, [m](const CScriptBlock& block, bool) {
        m->Context().modes.SetAlreadyReadTracking(ParamSwitch(block, "mode"));
    });
    tags.Add("hide", {"allow", "window"}, [m](const CScriptBlock& block, bool) {
        IEngineModes& modes = m->Context().modes;
        modes.AllowHide(ParamSwitch(block, "allow"));
        // The list of hidden layers is replaced only when window is given, split at commas.
        if (const std::string* window = block.FindParam("window"))
            modes.SetHideLayers(SplitList(*window));
    });
}

} // namespace velmora
