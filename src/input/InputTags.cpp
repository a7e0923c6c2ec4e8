// The keyconfig and mouse tags.
#include "input/InputTags.h"

#include "input/InputBase.h"
#include "input/KeyConfig.h"
#include "script/IScriptReport.h"
#include "script/ScriptBlock.h"
#include "script/TagRegistry.h"
#include "variables/DecimalText.h"

#include <climits>
#include <cmath>

namespace velmora {

namespace {

// Copies the named parameter out of the block; nullopt only when the block lacks it, so callers
// can tell an absent parameter from a given one.
std::optional<std::string> Optional(const CScriptBlock& block, std::string_view name) {
    const std::string* value = block.FindParam(name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

} // namespace

// Both handlers capture report and target by reference, so these must outlive the registry's use
// of the handlers.
void RegisterInputTags(const CTagContext& context, IInputTagTarget& target) {
    IScriptReport& report = context.report;
    // keyconfig role [keys]
    context.tags.Add("keyconfig", {"role", "keys"}, [&report, &target](const CScriptBlock& block, bool) {
        std::string error;
        // A true result means the role was missing; the message is reported at level 1 against
        // this block, and the config stays unchanged.
        if (ApplyKeyConfigTag(target.KeyConfig(), Optional(block, "role"), Optional(block, "keys"), error))
            report.Error(1, block, "%s", error.c_str());
    });
    // mouse [left top] [hide] [autohide]
    context.tags.Add("mouse", {"left", "top", "hide", "autohide"}, [&target](const CScriptBlock& block, bool) {
        const CMouseTagAction action = ReadMouseTag(target.Input(), Optional(block, "left"), Optional(block, "top"),
                                                    Optional(block, "hide"), Optional(block, "autohide"));
        // The three actions are independent: one tag may move the cursor, change its visibility
        // and set auto-hiding, applied in that order.
        if (action.move)
            target.MoveMouse(action.clientPoint);
        if (action.hide)
            target.ShowCursor(!*action.hide);
        if (action.autoHideDelay)
            target.SetCursorAutoHide(*action.autoHideDelay);
    });
}

// Splits at commas; e.g. "1,13,,2" gives 1, 13, 2 because the empty middle item is skipped.
std::vector<int> ParseKeyList(const std::string& keys) {
    std::vector<int> result;
    std::size_t start = 0;
    // The <= lets the loop visit the item after the last comma; once end reaches the size, start
    // becomes size + 1 and ends the loop.
    while (start <= keys.size()) {
        std::size_t end = keys.find(',', start);
        if (end == std::string::npos)
            end = keys.size();
        const std::string item = keys.substr(start, end - start);
        // An empty list or a trailing comma adds nothing rather than key 0.
        if (item.find_first_not_of(" \t") != std::string::npos)
            result.push_back(ParseDecimal(item));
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
    // Without keys the role still exists afterwards but is empty, since SetRole clears it before
    // adding.
    config.SetRole(ParseDecimal(*role), keys ? ParseKeyList(*keys) : std::vector<int>{});
    return false;
}

CMouseTagAction ReadMouseTag(const CInputBase& input, const std::optional<std::string>& left,
                             const std::optional<std::string>& top, const std::optional<std::string>& hide,
                             const std::optional<std::string>& autoHide) {
    CMouseTagAction action;
    // A zero scale has no inverse; the cursor then stays where it is.
    if (left && top && input.GetScale() != 0.0f) {
        // Example: scale 2, offset (10, 20), left 100, top 50 gives x = 100 / 2 + 10 = 60 and y =
        // 50 / 2 + 20 = 45.
        const double x = ParseDecimal(*left) / static_cast<double>(input.GetScale()) + input.GetOffsetX();
        const double y = ParseDecimal(*top) / static_cast<double>(input.GetScale()) + input.GetOffsetY();
        // Points beyond the int range are dropped, so the rounded value always fits the cast to
        // int.
        if (std::fabs(x) < INT_MAX && std::fabs(y) < INT_MAX) {
            action.move = true;
            action.clientPoint = {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
        }
    }
    // "0" shows the cursor; every other value hides it.
    if (hide)
        action.hide = *hide != "0";
    if (autoHide)
        action.autoHideDelay = ParseDecimal(*autoHide);
    return action;
}

} // namespace velmora
