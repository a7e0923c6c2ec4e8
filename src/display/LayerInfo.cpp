// get_layer_info over the layer tree.
#include "display/LayerInfo.h"

#include "display/VelmoraLayer.h"

namespace velmora {

void AppendLayerFields(const IDisplayObject& layer, const std::string& prefix, CLayerInfo& out) {
    auto add = [&](const char* field, long long value) { out.emplace_back(prefix + field, value); };
    // Values are truncated toward zero, as a cast does.
    add("left", static_cast<long long>(layer.GetLeft()));
    add("top", static_cast<long long>(layer.GetTop()));
    add("width", static_cast<long long>(layer.GetWidth()));
    add("height", static_cast<long long>(layer.GetHeight()));
    // Opacity 0..1 becomes 0..255, so 0.5 gives 127. Scales become percent, so 1.5 gives 150.
    add("alpha", static_cast<long long>(layer.GetAlpha() * 255.0f));
    add("xscale", static_cast<long long>(layer.GetXScale() * 100.0f));
    add("yscale", static_cast<long long>(layer.GetYScale() * 100.0f));
    add("rotate", static_cast<long long>(layer.GetRotate()));
    add("layermode", layer.GetLayerMode());
    add("negative", layer.GetNegative() ? 1 : 0);
    add("grayscale", layer.GetGrayscale() ? 1 : 0);
    add("colormultiply", layer.GetColorMultiply());
    add("visible", layer.GetVisible() ? 1 : 0);
}

CLayerInfo GetLayerInfo(const CVelmoraLayer& root, const std::optional<std::string>& id, const std::string& style) {
    CLayerInfo info;
    if (id) {
        // With an id, only root.GetChild is consulted, and a missing layer yields an empty result.
        if (const std::shared_ptr<CLayerSet> layer = root.GetChild(*id))
            AppendLayerFields(*layer, "", info);
        return info;
    }
    CCollectedLayers layers;
    root.CollectAllLayers("", layers);
    // "size" comes first and counts the collected layers.
    info.emplace_back("size", static_cast<long long>(layers.size()));
    long long index = 0;
    for (const auto& [name, layer] : layers) {
        // Keys are the running index unless style is exactly "map", so two layers give keys "0"
        // and "1" by default.
        const std::string key = style == "map" ? name : std::to_string(index);
        info.emplace_back(key + ".id", name);
        AppendLayerFields(*layer, key + ".", info);
        ++index;
    }
    return info;
}

} // namespace velmora
