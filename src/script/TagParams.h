// Reading tag parameters: absent reads as empty, integers as atoi does (clamped, never undefined), flags.
#pragma once

#include "script/ScriptBlock.h"
#include "variables/DecimalText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

inline const std::string& ParamText(const CScriptBlock& block, std::string_view name) {
    static const std::string kEmpty;
    const std::string* value = block.FindParam(name);
    return value ? *value : kEmpty;
}

inline std::int32_t ParamInt(const CScriptBlock& block, std::string_view name) {
    const std::string* value = block.FindParam(name);
    return value ? ParseDecimal(*value) : 0;
}

// True unless the value is exactly "0"; an absent parameter reads as the empty string and so is true.
inline bool ParamSwitch(const CScriptBlock& block, std::string_view name) {
    return ParamText(block, name) != "0";
}

// Present and not exactly "0".
inline bool ParamFlag(const CScriptBlock& block, std::string_view name) {
    const std::string* value = block.FindParam(name);
    return value && *value != "0";
}

} // namespace velmora
