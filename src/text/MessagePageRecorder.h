// The pages in progress of the message layers: the blocks that built each layer's current page, the fonts in force
// when it began and the last layout settings, kept so that the page can be committed and rebuilt later.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "script/ScriptBlock.h"
#include "text/FontProperty.h"

namespace velmora {

class CMessagePageRecorder {
public:
    struct CPage {
        std::vector<CFontProperty> startFonts;
        // The prohibit block, and the indent or wordparts block, in force when the page began.
        std::optional<CScriptBlock> startProhibit;
        std::optional<CScriptBlock> startLayout;
        std::vector<CScriptBlock> blocks;
    };

    // Appends a block to the layer's page in progress; prohibit, indent and wordparts also become the layer's last
    // settings of their kind (indent and wordparts share one slot).
    void Record(const std::string& layer, const CScriptBlock& block);
    // Ends the layer's page: returns it and starts the next one with `fonts` and the last settings.
    CPage EndPage(const std::string& layer, const std::vector<CFontProperty>& fonts);
    void SetStartFonts(const std::string& layer, const std::vector<CFontProperty>& fonts);
    // Null for a layer that has recorded nothing.
    const CPage* PageInProgress(const std::string& layer) const;
    void Clear() { m_layers.clear(); }

private:
    struct CLayerRecord {
        CPage page;
        std::optional<CScriptBlock> lastProhibit;
        std::optional<CScriptBlock> lastLayout;
    };
    std::map<std::string, CLayerRecord> m_layers;
};

} // namespace velmora
