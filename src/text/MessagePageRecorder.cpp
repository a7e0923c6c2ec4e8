// The recorder of the pages in progress.
#include "text/MessagePageRecorder.h"

namespace velmora {

// Record needs no setup call: `m_layers[layer]` creates an empty record the first time a layer is
// seen, so the block is appended to a fresh page.
void CMessagePageRecorder::Record(const std::string& layer, const CScriptBlock& block) {
    CLayerRecord& record = m_layers[layer];
    record.page.blocks.push_back(block);
    // Only these three names update a last-settings slot; every other block is only appended. An
    // indent after a wordparts replaces it, because both share lastLayout.
    if (block.Name() == "prohibit")
        record.lastProhibit = block;
    else if (block.Name() == "indent" || block.Name() == "wordparts")
        record.lastLayout = block;
}

CMessagePageRecorder::CPage CMessagePageRecorder::EndPage(const std::string& layer,
                                                          const std::vector<CFontProperty>& fonts) {
    CLayerRecord& record = m_layers[layer];
    CPage finished = std::move(record.page);
    // The moved-from page is reset to a plain CPage before it is refilled, so the next page starts
    // with no blocks.
    record.page = CPage();
    record.page.startFonts = fonts;
    // The next page starts with the settings in force now, so it can be rebuilt alone without the
    // pages before it.
    record.page.startProhibit = record.lastProhibit;
    record.page.startLayout = record.lastLayout;
    return finished;
}

void CMessagePageRecorder::SetStartFonts(const std::string& layer, const std::vector<CFontProperty>& fonts) {
    // This also creates the layer's record, so PageInProgress returns a page for it afterwards.
    m_layers[layer].page.startFonts = fonts;
}

const CMessagePageRecorder::CPage* CMessagePageRecorder::PageInProgress(const std::string& layer) const {
    // find rather than operator[], so looking up an unknown layer adds no entry to the map.
    const auto it = m_layers.find(layer);
    return it == m_layers.end() ? nullptr : &it->second.page;
}

} // namespace velmora
