// lyprop and the common property parameters of layers and message layers.
#include <cstdlib>

#include "display/LayerTags.h"
#include "display/LayerTagsMessages.h"
#include "display/Stage.h"
#include "display/VelmoraLayer.h"
#include "render/ISurface.h"
#include "render/SurfaceManager.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"

namespace velmora {

using namespace layermsg;

namespace {

// Uses atof, so text that is not a number gives 0 and only a leading number counts ("12px" gives
// 12).
float Number(const std::string& text) {
    return static_cast<float>(std::atof(text.c_str()));
}

// Four numbers separated by ","; any other count is not a rectangle.
bool ParseFour(const std::vector<std::string>& items, float (&out)[4]) {
    // A wrong count such as "1,2,3" fails, and the caller then leaves the rectangle property
    // unchanged.
    if (items.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        out[i] = Number(items[i]);
    return true;
}

// Has no escape character. An empty text gives one empty item; "a,,b" gives three items with an
// empty middle one.
std::vector<std::string> SplitPlain(const std::string& text) {
    std::vector<std::string> items(1);
    for (char c : text) {
        if (c == ',')
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

} // namespace

// Example: "a\,b,c" gives "a,b" and "c". A backslash that is the last character has no next
// character, so it is kept as written.
std::vector<std::string> CLayerTags::SplitEscaped(const std::string& text) {
    std::vector<std::string> items(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            items.back() += text[++i];
        else if (text[i] == ',')
            items.emplace_back();
        else
            items.back() += text[i];
    }
    return items;
}

// Only parameters the block carries are applied; absent ones keep the object's current value.
// alpha is scaled from 0–255 (255 gives 1.0, 128 about 0.502), and xscale and yscale from percent
// (150 gives 1.5).
void CLayerTags::ApplyCommonProperties(IDisplayObject& object, const CScriptBlock& block) {
    auto with = [&](const char* name, auto&& apply) {
        if (const std::string* value = block.FindParam(name))
            apply(*value);
    };
    with("left", [&](const std::string& v) { object.SetLeft(Number(v)); });
    with("top", [&](const std::string& v) { object.SetTop(Number(v)); });
    with("alpha", [&](const std::string& v) { object.SetAlpha(static_cast<float>(std::atof(v.c_str()) / 255.0)); });
    with("anchorx", [&](const std::string& v) { object.SetAnchorX(Number(v)); });
    with("anchory", [&](const std::string& v) { object.SetAnchorY(Number(v)); });
    with("rotate", [&](const std::string& v) { object.SetRotate(Number(v)); });
    with("xscale", [&](const std::string& v) { object.SetXScale(static_cast<float>(std::atof(v.c_str()) / 100.0)); });
    with("yscale", [&](const std::string& v) { object.SetYScale(static_cast<float>(std::atof(v.c_str()) / 100.0)); });
    // Any text but "0" turns a flag on, so an empty value turns it on too.
    with("reversex", [&](const std::string& v) { object.SetReverseX(v != "0"); });
    with("reversey", [&](const std::string& v) { object.SetReverseY(v != "0"); });
    // Split without escapes; the four numbers go to TRect's constructor in order, unlike dragarea,
    // which reads them as edges.
    with("clip", [&](const std::string& v) {
        float n[4];
        if (ParseFour(SplitPlain(v), n))
            object.SetClip(TRect<float>(n[0], n[1], n[2], n[3]));
    });
    // An unknown word leaves the layer mode unchanged.
    with("layermode", [&](const std::string& v) {
        if (v == "normal")
            object.SetLayerMode(kModeNormal);
        else if (v == "add")
            object.SetLayerMode(kModeAdd);
        else if (v == "multiply")
            object.SetLayerMode(kModeMultiply);
        else if (v == "screen")
            object.SetLayerMode(kModeScreen);
    });
    with("negative", [&](const std::string& v) { object.SetNegative(v != "0"); });
    with("grayscale", [&](const std::string& v) { object.SetGrayscale(v != "0"); });
    // Read as hex, so "0x" is accepted. Unlike ParseColor, six digits get no opaque alpha byte:
    // "FF8080" stays 0x00FF8080.
    with("colormultiply", [&](const std::string& v) {
        object.SetColorMultiply(static_cast<int>(std::strtoul(v.c_str(), nullptr, 16) & 0xFFFFFFFFu));
    });
    with("visible", [&](const std::string& v) { object.SetVisible(v != "0"); });
}

// Every block parameter is handed to the node's own ApplyProperties first; the tree-only
// properties below follow it.
void CLayerTags::ApplyTreeProperties(CVelmoraLayer& node, const CScriptBlock& block) {
    CLayerParameters parameters(block.Params().begin(), block.Params().end());
    node.ApplyProperties(parameters);
    if (const std::string* v = block.FindParam("clickablethreshold"))
        node.SetClickableThreshold(ParseDecimal(*v));
    if (const std::string* v = block.FindParam("draggable"))
        node.SetDraggable(*v != "0");
    if (const std::string* v = block.FindParam("dragarea")) {
        float n[4];
        // Split with escapes, and the four numbers are taken as edges through FromEdges; any other
        // count leaves the drag area unchanged.
        if (ParseFour(SplitEscaped(*v), n))
            node.SetDragArea(TRect<float>::FromEdges(n[0], n[1], n[2], n[3]));
    }
    if (const std::string* v = block.FindParam("intermediate_render"))
        node.EnableIntermediate(*v != "0");
    if (const std::string* v = block.FindParam("intermediate_render_mask")) {
        // A mask that fails to load is reported, but the remaining properties are still applied
        // and lyprop still logs the block.
        std::shared_ptr<ISurface> mask = m_stage.GetSurfaces().Load(*v);
        if (mask)
            node.SetMask(mask);
        else
            Report(block, kFileNotFound);
    }
    // alpha is applied again as the node's own alpha, scaled from 0–255 to 0–1, after
    // ApplyProperties has run.
    if (const std::string* v = block.FindParam("alpha"))
        node.SetNodeAlpha(static_cast<float>(std::atof(v->c_str()) / 255.0));
}

void CLayerTags::RegisterPropTags() {
    // The common property parameters followed by the ones only tree layers take.
    Bind("lyprop",
         {"id",
          "left",
          "top",
          "alpha",
          "anchorx",
          "anchory",
          "rotate",
          "xscale",
          "yscale",
          "reversex",
          "reversey",
          "clip",
          "layermode",
          "negative",
          "grayscale",
          "colormultiply",
          "visible",
          "clickablethreshold",
          "draggable",
          "dragarea",
          "intermediate_render",
          "intermediate_render_mask"},
         &CLayerTags::Lyprop);
}

// lyprop id [property parameters]: "!" is the root, "~name" a message layer.
void CLayerTags::Lyprop(const CScriptBlock& block, bool restoring) {
    const std::string& id = ParamText(block, "id");
    // A message layer gets only the common properties, so tree-only parameters such as draggable
    // or dragarea have no effect on it.
    if (!id.empty() && id[0] == '~') {
        std::shared_ptr<IDisplayObject> message = FindMessageLayer(id.substr(1));
        if (!message) {
            Report(block, kLayerNotFound);
            return;
        }
        ApplyCommonProperties(*message, block);
    } else {
        // "!" names the stage root, which FindNode is not asked for.
        std::shared_ptr<CVelmoraLayer> node = id == "!" ? m_stage.GetRoot() : FindNode(id);
        if (!node) {
            Report(block, kLayerNotFound);
            return;
        }
        ApplyTreeProperties(*node, block);
    }
    // Merged into the layer's last lyprop, so that a script animating by lyprop every frame keeps one block per
    // layer in the log, holding the latest value of each property.
    if (!restoring)
        m_log.AddLayerBlock(block, {}, true);
}

} // namespace velmora
