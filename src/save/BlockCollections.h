// The tag blocks the save data keeps so that a loaded game can run them again and rebuild what they made: text
// replay lists, kept message-layer blocks, the layer block lists with their merge rule, the effect
// blocks and the music block. The tags fill them while the game runs; every game save writes them.
#pragma once

#include "display/LayerCommandLog.h"
#include "script/ScriptBlock.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace velmora {

struct CGameRecord;

class CBlockCollections {
public:
    using CBlockList = std::vector<CScriptBlock>;
    using CBlockMap = std::map<std::string, CScriptBlock>;

    // Message layer name -> the message-tag blocks since its page was last cleared.
    std::map<std::string, CBlockList> textReplay;
    // Name -> a block run again on load (two maps, replayed in this order).
    CBlockMap firstReplayed;
    CBlockMap secondReplayed;
    // Message layer name -> the kept scetween block.
    CBlockMap textTweens;
    // Message layer name -> the kept prohibit or indent block.
    CBlockMap layout;
    // Layer id -> the blocks that built and changed the layer.
    CLayerCommandLog layers;
    // Layer id -> the lytween blocks of running tweens with their progress, run after the layers are rebuilt.
    std::map<std::string, CBlockList> tweens;
    // SE id -> the kept seplay block.
    CBlockMap effects;
    bool bgmPlaying = false;
    CScriptBlock bgm;

    void AddText(const std::string& layer, const CScriptBlock& block) { textReplay[layer].push_back(block); }
    void ClearText(const std::string& layer) { textReplay.erase(layer); }
    // The block's own list (parameter `id`) is searched from its end for a block of the same tag whose identity
    // parameters all have the new block's values; that block takes every parameter of the new one. When none
    // matches the block is appended if `append` is set. Blocks without `id` are ignored.
    void AddLayerBlock(const CScriptBlock& block, const std::vector<std::string>& identity, bool append) {
        layers.AddLayerBlock(block, identity, append);
    }
    void Clear();

    // Copies into the record's members, and takes them back from a record read from a file.
    void CopyTo(CGameRecord& record) const;
    void TakeFrom(CGameRecord& record);
};

} // namespace velmora
