// Layer command log.
#include "display/LayerCommandLog.h"

#include <algorithm>

namespace velmora {

bool CLayerCommandLog::IsAtOrBelow(std::string_view path, std::string_view base) {
    // The match must end at a dot boundary. For example, "a.b" is below "a", but "ab" is not.
    if (path.size() < base.size() || path.compare(0, base.size(), base) != 0)
        return false;
    return path.size() == base.size() || path[base.size()] == '.';
}

CLayerCommandLog::CEntry& CLayerCommandLog::Entry(const std::string& path) {
    // order is set only when the path is first inserted. Later Reset or Append keep it, while a
    // path erased and logged again gets a new, larger order.
    auto [it, inserted] = m_entries.try_emplace(path);
    if (inserted)
        it->second.order = m_nextOrder++;
    return it->second;
}

void CLayerCommandLog::Reset(const std::string& path, const CScriptBlock& block) {
    CEntry& entry = Entry(path);
    entry.blocks.clear();
    entry.blocks.push_back(block);
}

void CLayerCommandLog::Append(const std::string& path, const CScriptBlock& block) {
    Entry(path).blocks.push_back(block);
}

void CLayerCommandLog::Erase(const std::string& path) {
    // The map is sorted, so every key starting with path runs contiguously from lower_bound.
    // IsAtOrBelow skips keys such as "ab" under "a".
    for (auto it = m_entries.lower_bound(path); it != m_entries.end() && it->first.compare(0, path.size(), path) == 0;)
        it = IsAtOrBelow(it->first, path) ? m_entries.erase(it) : std::next(it);
}

void CLayerCommandLog::Rename(const std::string& from, const std::string& to) {
    // Without this check, Erase(to) would drop the entries just moved.
    if (from == to)
        return;
    std::vector<std::pair<std::string, CEntry>> moved;
    for (auto it = m_entries.lower_bound(from);
         it != m_entries.end() && it->first.compare(0, from.size(), from) == 0;) {
        if (!IsAtOrBelow(it->first, from)) {
            ++it;
            continue;
        }
        // The new key is to plus the old suffix. For example, from "a" and to "x", "a.b.c" becomes
        // "x.b.c". Moved entries keep their order value, so replay order is unchanged.
        moved.emplace_back(to + it->first.substr(from.size()), std::move(it->second));
        it = m_entries.erase(it);
    }
    Erase(to);
    for (auto& [path, entry] : moved) {
        for (CScriptBlock& block : entry.blocks)
            block.SetParam("id", path);
        m_entries[path] = std::move(entry);
    }
}

CLayerCommandLog::CBlocks::iterator CLayerCommandLog::FindLastMatch(CBlocks& blocks, const CScriptBlock& block,
                                                                    const std::vector<std::string>& identity) {
    // The search starts from the newest block. std::next(old).base() turns the reverse iterator
    // into a forward iterator on the same element.
    for (auto old = blocks.rbegin(); old != blocks.rend(); ++old) {
        if (old->Name() != block.Name())
            continue;
        const bool same = std::all_of(identity.begin(), identity.end(), [&](const std::string& key) {
            // Presence must match as well as value, so an absent parameter does not match one
            // present with whatever value GetParam gives for absence.
            return old->GetParam(key) == block.GetParam(key) && old->HasParam(key) == block.HasParam(key);
        });
        if (same)
            return std::next(old).base();
    }
    return blocks.end();
}

void CLayerCommandLog::AddLayerBlock(const CScriptBlock& block, const std::vector<std::string>& identity, bool append) {
    const std::string* id = block.FindParam("id");
    if (!id)
        return;
    auto it = m_entries.find(*id);
    if (it != m_entries.end()) {
        CBlocks& blocks = it->second.blocks;
        const auto old = FindLastMatch(blocks, block, identity);
        // A merge keeps the matched block's place in the list. When no entry exists and append is
        // false, nothing is logged.
        if (old != blocks.end()) {
            for (const auto& [key, value] : block.Params())
                old->SetParam(key, value);
            return;
        }
    }
    if (append)
        Append(*id, block);
}

void CLayerCommandLog::Supersede(const CScriptBlock& block, const std::vector<std::string>& identity) {
    const std::string* id = block.FindParam("id");
    if (!id)
        return;
    // Entry creates the list if needed, so a superseding block always ends up last.
    CBlocks& blocks = Entry(*id).blocks;
    const auto old = FindLastMatch(blocks, block, identity);
    if (old != blocks.end())
        blocks.erase(old);
    blocks.push_back(block);
}

const CLayerCommandLog::CBlocks* CLayerCommandLog::Find(const std::string& path) const {
    auto it = m_entries.find(path);
    return it == m_entries.end() ? nullptr : &it->second.blocks;
}

std::vector<std::pair<std::string, CLayerCommandLog::CBlocks>> CLayerCommandLog::InReplayOrder() const {
    std::vector<std::pair<std::uint64_t, const std::pair<const std::string, CEntry>*>> sorted;
    for (const auto& item : m_entries)
        sorted.emplace_back(item.second.order, &item);
    // Sorting by order restores first-logged order, unlike the map's alphabetical iteration.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, CBlocks>> result;
    for (const auto& [order, item] : sorted)
        result.emplace_back(item->first, item->second.blocks);
    return result;
}

} // namespace velmora

namespace velmora {

CLayerCommandLog::CBlocks CLayerCommandLog::ReplaySequence() const {
    auto creates = [](const CScriptBlock& block) {
        return block.Name() == "lyc" || block.Name() == "anime" || block.Name() == "video";
    };
    CBlocks sequence;
    const auto lists = InReplayOrder();
    // In the first pass only creating blocks are taken, and in the second the rest. Within each
    // pass, lists keep replay order and blocks keep list order.
    for (bool first : {true, false})
        for (const auto& [path, blocks] : lists)
            for (const CScriptBlock& block : blocks)
                if (creates(block) == first)
                    sequence.push_back(block);
    return sequence;
}

} // namespace velmora
