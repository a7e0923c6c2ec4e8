// What the keyconfig and mouse tags do, taking their parameters already read from the block; the engine's tag
// handlers call these and carry out the cursor actions on the window.
#pragma once

#include "input/InputGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

class CInputBase;
class CKeyConfig;

// Reported at level 1 when keyconfig has no role.
inline constexpr const char* kKeyConfigNeedsRole = "roleパラメータが必要です。";

// keys: comma-separated integers read like atoi; without keys the role has none. True when role is missing.
[[nodiscard]] bool ApplyKeyConfigTag(CKeyConfig& config, const std::optional<std::string>& role,
                                     const std::optional<std::string>& keys, std::string& outError);

std::vector<int> ParseKeyList(const std::string& keys);

// The C atoi rules (leading blanks, optional sign, digits, anything else ends the number), saturating at the int
// range instead of overflowing.
int ParseIntAtoi(const std::string& text);

class CMouseTagAction {
public:
    bool move = false;
    TInputPoint<int> clientPoint;     // where to warp the cursor, client pixels
    std::optional<bool> hide;         // true hide, false show
    std::optional<int> autoHideDelay; // milliseconds; 0 shows the cursor and turns auto-hiding off
};

// left and top are game coordinates; the cursor goes to game / scale + offset (rounded) in the client area.
CMouseTagAction ReadMouseTag(const CInputBase& input, const std::optional<std::string>& left,
                             const std::optional<std::string>& top, const std::optional<std::string>& hide,
                             const std::optional<std::string>& autoHide);

} // namespace velmora
