// What the keyconfig and mouse tags do, taking their parameters already read from the block; the engine's tag
// handlers call these and carry out the cursor actions on the window.
#include "input/InputTags.h"

#include "input/InputBase.h"
#include "input/KeyConfig.h"

#include <climits>
#include <cmath>

namespace velmora {

int ParseIntAtoi(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

std::vector<int> ParseKeyList(const std::string& keys) {
    std::vector<int> result;
    std::size_t start = 0;
    while (start <= keys.size()) {
        std::size_t end = keys.find(',', start);
        if (end == std::string::npos)
            end = keys.size();
        const std::string item = keys.substr(start, end - start);
        // An empty list or a trailing comma adds nothing rather than key 0.
        if (item.find_first_not_of(" \t") != std::string::npos)
            result.push_back(ParseIntAtoi(item));
        start = end + 1;
    }
    return result;
}

bool ApplyKeyConfigTag(CKeyConfig& config, const std::optional<std::string>& role,
                       const std::optional<std::string>& keys, std::string& outError) {
    if (!role) {
        outError = kKeyConfigNeedsRole;
        return true;
    }
    config.SetRole(ParseIntAtoi(*role), keys ? ParseKeyList(*keys) : std::vector<int>{});
    return false;
}

CMouseTagAction ReadMouseTag(const CInputBase& input, const std::optional<std::string>& left,
                             const std::optional<std::string>& top, const std::optional<std::string>& hide,
                             const std::optional<std::string>& autoHide) {
    CMouseTagAction action;
    // A zero scale has no inverse; the cursor then stays where it is.
    if (left && top && input.GetScale() != 0.0f) {
        const double x = ParseIntAtoi(*left) / static_cast<double>(input.GetScale()) + input.GetOffsetX();
        const double y = ParseIntAtoi(*top) / static_cast<double>(input.GetScale()) + input.GetOffsetY();
        if (std::fabs(x) < INT_MAX && std::fabs(y) < INT_MAX) {
            action.move = true;
            action.clientPoint = {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
        }
    }
    if (hide)
        action.hide = *hide != "0";
    if (autoHide)
        action.autoHideDelay = ParseIntAtoi(*autoHide);
    return action;
}

} // namespace velmora
