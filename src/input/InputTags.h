// The keyconfig and mouse tags: their handlers, registered on what they act on (the engine's input service), and
// what they do with their parameters already read from the block.
#pragma once

#include "input/InputGeometry.h"
#include "script/TagContext.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

class CInputBase;
class CKeyConfig;

// What the keyconfig and mouse tags act on.
class IInputTagTarget {
public:
    virtual ~IInputTagTarget() = default;
    virtual CKeyConfig& KeyConfig() = 0;
    // The input object whose scale and offset map game points to the client area.
    virtual const CInputBase& Input() const = 0;
    // Puts the mouse point (and the system cursor, where there is one) at a client point.
    virtual void MoveMouse(TInputPoint<int> clientPoint) = 0;
    virtual void ShowCursor(bool show) = 0;
    // Hides the cursor after `milliseconds` without mouse movement, counted from now; 0 or less turns that off and
    // shows the cursor.
    virtual void SetCursorAutoHide(int milliseconds) = 0;
};

// keyconfig role [keys]; mouse [left top] [hide] [autohide]
void RegisterInputTags(const CTagContext& context, IInputTagTarget& target);

// Reported at level 1 when keyconfig has no role.
inline constexpr const char* kKeyConfigNeedsRole = "roleパラメータが必要です。";

// keys: comma-separated integers read like atoi; without keys the role has none. True when role is missing.
[[nodiscard]] bool ApplyKeyConfigTag(CKeyConfig& config, const std::optional<std::string>& role,
                                     const std::optional<std::string>& keys, std::string& outError);

// Comma-separated integers read like atoi (ParseDecimal); empty items add nothing.
std::vector<int> ParseKeyList(const std::string& keys);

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
