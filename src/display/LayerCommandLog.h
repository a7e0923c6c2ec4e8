// CLayerCommandLog: per layer path, the tag blocks that built the layer, so that a loaded game can run them
// again and show the same scene.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/ScriptBlock.h"

namespace velmora {

class CLayerCommandLog {
public:
    using CBlocks = std::vector<CScriptBlock>;

    // The list for path becomes this block alone (lyc, anime init).
    void Reset(const std::string& path, const CScriptBlock& block);
    // Appends to the list for path (property, event, edit, tween tags).
    void Append(const std::string& path, const CScriptBlock& block);
    // Erases the lists of path and of every path below it.
    void Erase(const std::string& path);
    // Re-keys the lists of path and of every path below it to the new path and rewrites the `id` of their
    // blocks; lists already under the new path are dropped first (the node there was replaced).
    void Rename(const std::string& from, const std::string& to);
    // Merges into the last block of the list of the block's `id` with the same tag name and equal values of every
    // identity parameter (its parameters overwrite and extend that block); appends when none matches and append is
    // set. Blocks without `id` are ignored.
    void AddLayerBlock(const CScriptBlock& block, const std::vector<std::string>& identity, bool append);
    // Appends the block to the list of its `id` after removing the last block there with the same tag name and
    // equal identity parameters, for blocks whose newer form supersedes the older one whole (a tween that never
    // ends, restarted on the same property). Blocks without `id` are ignored.
    void Supersede(const CScriptBlock& block, const std::vector<std::string>& identity);
    void Clear() { m_entries.clear(); }

    // Null when nothing is logged for path.
    const CBlocks* Find(const std::string& path) const;
    bool IsEmpty() const { return m_entries.empty(); }
    // Every list in the order in which its path was first logged, so that replaying creates a layer before
    // the containers made for it are changed.
    std::vector<std::pair<std::string, CBlocks>> InReplayOrder() const;
    // The blocks to run again after a load: first every block that creates a layer (lyc, anime, video) of every
    // list, then all others, so that no block meets a layer that is not made yet.
    CBlocks ReplaySequence() const;

    // Whether path is base itself or lies below it.
    static bool IsAtOrBelow(std::string_view path, std::string_view base);

private:
    struct CEntry {
        std::uint64_t order = 0;
        CBlocks blocks;
    };
    CEntry& Entry(const std::string& path);
    // The last block of the list with the block's tag name and identity values; end() when there is none.
    static CBlocks::iterator FindLastMatch(CBlocks& blocks, const CScriptBlock& block,
                                           const std::vector<std::string>& identity);

    std::map<std::string, CEntry> m_entries;
    std::uint64_t m_nextOrder = 0;
};

} // namespace velmora
