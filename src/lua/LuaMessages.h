// Texts the Lua host prints or keeps, and their conversion to the game's character code.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// A method's argument message is its name (as the message gives it) followed by this.
inline constexpr std::string_view kLuaBadArgument = "の引数が不正です";
inline constexpr std::string_view kLuaFunctionNotFound = "指定されたfunctionが見つかりません";
inline constexpr std::string_view kLuaIncludeNotFound = "includeで対象のファイルが見つかりません";
inline constexpr std::string_view kLuaFileNotFound = "指定されたファイルが見つかりません";
inline constexpr std::string_view kLuaBlockNotFound =
    "getScriptBlockの引数が不正です。指定されたブロックは見つかりません";
inline constexpr std::string_view kLuaSkipTargetNotFound =
    "debugSkipのターゲットを見つけられませんでした。lineパラメータまたはlabelパラメータを確認してください";
// What a Lua error reads when the instruction or time budget of one call from the engine runs out.
inline constexpr std::string_view kLuaInstructionLimit = "instruction limit reached";
inline constexpr std::string_view kLuaTimeLimit = "time limit reached";

// The sources hold these texts in UTF-8; a game in Shift_JIS gets them in Shift_JIS, as every engine message.
std::string LuaEngineText(std::string_view utf8);

} // namespace velmora
