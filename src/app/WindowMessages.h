// Texts of the start-up message boxes that concern the window, and the report of a window that could not be made.
#pragma once

namespace velmora {

class IMessageBox;
class IPlatformWindow;

inline constexpr const char* kStartupErrorCaption = "起動エラー";
inline constexpr const char* kWindowCreationFailedText =
    "ウィンドウの生成に失敗しました。\nデスクトップ解像度が低すぎることが原因の可能性があります。";
inline constexpr const char* kDesktopTooSmallText = "デスクトップ解像度が不足しているため起動できません。";

// The window-creation failure box: the start-up error caption, the error icon, no owner.
void ShowWindowCreationFailure(IMessageBox& messageBox);
// The software renderer's refusal of a shrunken window: empty caption, OK, owned by the window.
void ShowDesktopTooSmall(IMessageBox& messageBox, IPlatformWindow* owner);

} // namespace velmora
