// Plain value types shared by the window services: sizes, positions, styles and the creation request.
#pragma once

#include <string>

namespace velmora {

struct CWindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const CWindowSize&) const = default;
};

struct CWindowPosition {
    int x = 0;
    int y = 0;
    bool operator==(const CWindowPosition&) const = default;
};

// What a window's frame offers; a frameless window has neither caption nor border.
struct CWindowStyle {
    bool frameless = false;
    bool resizable = false;   // sizing border
    bool maximisable = false; // maximise box; platforms without a separate box tie it to resizable
    bool operator==(const CWindowStyle&) const = default;
};

// A coordinate that asks for the window to be centred on the desktop.
inline constexpr int kWindowCentred = 0x7FFFFFFF;

struct CWindowDesc {
    std::string title; // UTF-8
    CWindowPosition position{kWindowCentred, kWindowCentred};
    CWindowSize clientSize{800, 600};
    CWindowStyle style;
    bool visible = true;
    // The window will be drawn with OpenGL (a context can be made for it); others never load an OpenGL driver.
    bool openGl = false;
};

} // namespace velmora
