// Message layer states to and from the game record.
#include "save/MessageLayerRecord.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace velmora {

namespace {

// The record's three maps of layout blocks with the tag each keeps.
template <class Record> auto LayoutMaps(Record& blocks) {
    using CMap =
        std::conditional_t<std::is_const_v<Record>, const CBlockCollections::CBlockMap, CBlockCollections::CBlockMap>;
    // Maps each tag to its map: "prohibit" to firstReplayed, "indent" to secondReplayed,
    // "wordparts" to layout. Capture, forget and restore all walk this one table, so a tag added
    // here reaches all three. The const branch lets RestoreMessageLayer walk a const record.
    return std::array<std::pair<const char*, CMap*>, 3>{
        {{"prohibit", &blocks.firstReplayed}, {"indent", &blocks.secondReplayed}, {"wordparts", &blocks.layout}}};
}

} // namespace

void CaptureLayoutBlocks(const std::map<std::string, CMessageLayerState>& layers, CBlockCollections& outBlocks) {
    const auto maps = LayoutMaps(outBlocks);
    // All three maps are cleared first. A layer that has since lost a tag, or no longer exists,
    // therefore leaves no stale block behind.
    for (const auto& [tag, map] : maps)
        map->clear();
    // For each layer and tag, a block is copied only when pageStartLayout holds that tag. A
    // missing tag leaves no entry for the layer in that map.
    for (const auto& [name, state] : layers)
        for (const auto& [tag, map] : maps)
            if (const auto it = state.pageStartLayout.find(tag); it != state.pageStartLayout.end())
                (*map)[name] = it->second;
}

// Each named layer's entries are overwritten, but entries of layers absent from `layers` are kept.
// recreateLayers is appended to, so running this twice on one record lists a layer twice.
void CaptureMessageLayers(const std::map<std::string, CMessageLayerState>& layers, CGameRecord& outRecord) {
    for (const auto& [name, state] : layers) {
        outRecord.fontStacks[name] = std::deque<CFontProperty>(state.fonts.begin(), state.fonts.end());
        outRecord.inTweens[name].tweens = state.inTweens;
        outRecord.outTweens[name].tweens = state.outTweens;
        outRecord.showTweens[name].tweens = state.showTweens;
        outRecord.hideTweens[name].tweens = state.hideTweens;
        outRecord.glyphs[name].info = state.glyph;
        outRecord.icons[name].info = state.icon;
        // Only layers in the layer tree are listed to be made again on load.
        if (state.inTree)
            outRecord.recreateLayers.push_back(name);
    }
}

void ForgetMessageLayer(const std::string& name, CGameRecord& record, CBlockCollections& blocks) {
    // std::erase removes every occurrence of the name, including duplicates.
    std::erase(record.recreateLayers, name);
    record.fontStacks.erase(name);
    // The four tween maps share one type, so a single loop removes the layer from all of them.
    for (CGameRecord::CTweenStates* tweens :
         {&record.inTweens, &record.outTweens, &record.showTweens, &record.hideTweens})
        tweens->erase(name);
    record.glyphs.erase(name);
    record.icons.erase(name);
    // The layer's text replay blocks are keyed by its name and go with it, as do its three layout
    // blocks below.
    blocks.textReplay.erase(name);
    for (const auto& [tag, map] : LayoutMaps(blocks))
        map->erase(name);
}

void RestoreMessageLayer(const CGameRecord& record, const std::string& name, CMessageLayerState& state) {
    if (const auto it = record.fontStacks.find(name); it != record.fontStacks.end()) {
        state.fonts.assign(it->second.begin(), it->second.end());
        // The property changes only when the layer exists and the restored stack is not empty.
        // Otherwise the layer keeps its current property.
        if (state.layer && !state.fonts.empty())
            state.layer->Property() = state.fonts.back();
    }
    // Each saved tween map is paired with the state's list. A name missing from a map leaves that
    // list as it was.
    const std::pair<const CGameRecord::CTweenStates*, CTextLayer::CTweenList*> lists[] = {
        {&record.inTweens, &state.inTweens},
        {&record.outTweens, &state.outTweens},
        {&record.showTweens, &state.showTweens},
        {&record.hideTweens, &state.hideTweens},
    };
    for (const auto& [saved, list] : lists)
        if (const auto it = saved->find(name); it != saved->end())
            *list = it->second.tweens;
    if (const auto it = record.glyphs.find(name); it != record.glyphs.end())
        state.glyph = it->second.info;
    if (const auto it = record.icons.find(name); it != record.icons.end())
        state.icon = it->second.info;
    // Here LayoutMaps yields const maps from the record. A block found is set both as the
    // page-start layout and as the current layout.
    for (const auto& [tag, map] : LayoutMaps(record)) {
        if (const auto it = map->find(name); it != map->end()) {
            state.pageStartLayout[tag] = it->second;
            state.layout[tag] = it->second;
        }
    }
}

} // namespace velmora
