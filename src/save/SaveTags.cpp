// The save tags.
#include "save/SaveTags.h"

namespace velmora {

void RunSaveTag(CSaveData& saves, const CScriptBlock& block) {
    saves.Save(true, true, block.GetParam("file"));
}

bool RunLoadTag(CSaveData& saves, const CScriptBlock& block) {
    // Load reports failure as true, so negating it yields true exactly when the game was loaded.
    return !saves.Load(true, block.GetParam("file"));
}

std::int32_t AutosaveModeOf(const CScriptBlock& block, std::int32_t mode) {
    const std::string* allow = block.FindParam("allow");
    // Only a one-character value from '0' to '2' counts, so "1" gives mode 1 while "01" or "3"
    // keep `mode`.
    if (allow && allow->size() == 1 && (*allow)[0] >= '0' && (*allow)[0] <= '2')
        return (*allow)[0] - '0';
    return mode;
}

} // namespace velmora
