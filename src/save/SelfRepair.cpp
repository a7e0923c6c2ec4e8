// Self-repair of saved script positions.
#include "save/SelfRepair.h"

#include "save/SaveMessages.h"

#include <algorithm>

namespace velmora {

bool HasSavedBlock(const CCaret& caret) {
    const CScriptBlock& saved = caret.m_savedBlock;
    return !saved.Name().empty() || saved.Line() != 0 || !saved.Params().empty();
}

void RepairPosition(CCaret& caret, const std::vector<CScriptBlock>& blocks, ISaveLog& log) {
    if (!HasSavedBlock(caret))
        return;
    const std::int32_t index = caret.m_index;
    if (index >= 0 && static_cast<std::size_t>(index) < blocks.size() &&
        blocks[static_cast<std::size_t>(index)] == caret.m_savedBlock)
        return;
    const auto found = std::find(blocks.begin(), blocks.end(), caret.m_savedBlock);
    if (found == blocks.end()) {
        log.Log(1, SaveMessage("ロードデータの自己修復に失敗しました file:%s index:%d", caret.m_script.c_str(), index));
        return;
    }
    const auto repaired = static_cast<unsigned long>(found - blocks.begin());
    log.Log(1, SaveMessage("ロードデータを自己修復しました file:%s index:%d->%lu", caret.m_script.c_str(), index,
                           repaired));
    caret.m_index = static_cast<std::int32_t>(repaired);
}

} // namespace velmora
