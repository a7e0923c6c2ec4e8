// Self-repair of saved script positions.
#include "save/SelfRepair.h"

#include "save/SaveMessages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

namespace velmora {

bool HasSavedBlock(const CCaret& caret) {
    const CScriptBlock& saved = caret.m_savedBlock;
    return !saved.Name().empty() || saved.Line() != 0 || !saved.Params().empty();
}

namespace {

// Lines inserted or removed above a block move it to another line without changing it: such a block is found by
// its tag and parameters, on the line nearest its old one (then at the index nearest its old one), so that a
// common block elsewhere in the file is not taken for it.
std::optional<std::size_t> FindMovedBlock(const CCaret& caret, const std::vector<CScriptBlock>& blocks) {
    const CScriptBlock& saved = caret.m_savedBlock;
    std::optional<std::size_t> best;
    std::pair<std::int64_t, std::int64_t> bestDistance;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].Name() != saved.Name() || blocks[i].Params() != saved.Params())
            continue;
        const std::pair<std::int64_t, std::int64_t> distance{
            std::abs(static_cast<std::int64_t>(blocks[i].Line()) - saved.Line()),
            std::abs(static_cast<std::int64_t>(i) - caret.m_index)};
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

void RepairPosition(CCaret& caret, const std::vector<CScriptBlock>& blocks, ISaveLog& log) {
    if (!HasSavedBlock(caret))
        return;
    const std::int32_t index = caret.m_index;
    if (index >= 0 && static_cast<std::size_t>(index) < blocks.size() &&
        blocks[static_cast<std::size_t>(index)] == caret.m_savedBlock)
        return;
    std::optional<std::size_t> found;
    if (const auto same = std::find(blocks.begin(), blocks.end(), caret.m_savedBlock); same != blocks.end())
        found = static_cast<std::size_t>(same - blocks.begin());
    else
        found = FindMovedBlock(caret, blocks);
    if (!found) {
        log.Log(1, SaveMessage("ロードデータの自己修復に失敗しました file:%s index:%d", caret.m_script.c_str(), index));
        return;
    }
    const auto repaired = static_cast<unsigned long>(*found);
    log.Log(1, SaveMessage("ロードデータを自己修復しました file:%s index:%d->%lu", caret.m_script.c_str(), index,
                           repaired));
    caret.m_index = static_cast<std::int32_t>(repaired);
}

} // namespace velmora
