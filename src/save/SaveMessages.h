// Log lines of the save data: format texts written here in UTF-8, arguments already in the game's character code.
#pragma once

#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "script/EngineLog.h"

#include <string>

namespace velmora {

// `utf8Format` must be a string literal (its conversion is cached by address).
template <class... TArgs> std::string SaveMessage(const char* utf8Format, TArgs... args) {
    return CEngineLog::Format(CEngineLog::EngineText(utf8Format).c_str(), args...);
}

// A text made at run time in UTF-8, in the game's character code.
inline std::string GameText(const std::string& utf8) {
    const int code = GetProcessCharCode();
    if (code == kCharCodeUtf8)
        return utf8;
    std::string converted = FromUtf8(utf8, code);
    return converted.empty() ? utf8 : converted;
}

} // namespace velmora
