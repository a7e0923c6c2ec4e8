// Window style bits as the settings and the start-up speak of them, and what they mean for a platform window.
#pragma once

#include "platform/WindowTypes.h"

#include <cstdint>

namespace velmora {

inline constexpr std::uint32_t kStylePopup = 0x80000000;
inline constexpr std::uint32_t kStyleClipChildren = 0x02000000;
inline constexpr std::uint32_t kStyleCaption = 0x00C00000;
inline constexpr std::uint32_t kStyleSysMenu = 0x00080000;
inline constexpr std::uint32_t kStyleThickFrame = 0x00040000;
inline constexpr std::uint32_t kStyleMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kStyleMaximizeBox = 0x00010000;
// Caption, system menu, sizing border, minimise and maximise boxes.
inline constexpr std::uint32_t kStyleOverlappedWindow = 0x00CF0000;
// Caption, system menu and minimise box: a window of fixed size.
inline constexpr std::uint32_t kStyleFixedWindow = 0x00CA0000;

// The style of the main window for the ini.Frameless and ini.Resizable settings; frameless wins.
constexpr std::uint32_t MainWindowStyle(bool frameless, bool resizable) {
    if (frameless)
        return kStylePopup;
    return resizable ? kStyleOverlappedWindow : kStyleFixedWindow;
}

// A popup without a caption has no frame; the sizing border makes the window resizable.
constexpr CWindowStyle PlatformStyle(std::uint32_t style) {
    CWindowStyle result;
    result.frameless = (style & kStylePopup) != 0 && (style & kStyleCaption) == 0;
    result.resizable = (style & kStyleThickFrame) != 0;
    result.maximisable = (style & kStyleMaximizeBox) != 0;
    return result;
}

// Show commands of the entry point.
inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;
inline constexpr int kShowMinNoActive = 7;

} // namespace velmora
