// The messages of the player controls.
#pragma once

namespace velmora {

// A slider or an edit box whose parameters are missing or wrong.
inline constexpr const char* kControlParameterError = "パラメータが不足しているか、間違っています。";
inline constexpr const char* kDialogOpenError = "dialog: the dialog cannot be opened; it counts as cancelled";
inline constexpr const char* kInvalidTextLog = "ime: text from the input method that is not UTF-8 was dropped";

} // namespace velmora
