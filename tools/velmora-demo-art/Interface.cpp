// The interface pieces: buttons, the message window, the click-wait glyph's frames, the volume slider.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velmora::art {

namespace {

// The border fills the whole shape inset by 2, and the face inset by 6 paints over it, leaving a
// rim 4 pixels wide.
CCanvas Button(const CColor& face, const CColor& border) {
    CCanvas canvas(360, 72);
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 2, 2, 358, 70, 18); }, border);
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 6, 6, 354, 66, 14); }, face);
    return canvas;
}

CCanvas MessageWindow() {
    CCanvas canvas(1200, 220);
    // Both layers are translucent over a transparent canvas, so the saved window keeps partial
    // alpha throughout.
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 1, 1, 1199, 219, 20); }, Hex(0xd8e6ff, 0.9f));
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 5, 5, 1195, 215, 16); }, Hex(0x101830, 0.8f));
    return canvas;
}

// A downward triangle that bobs over the frames.
CCanvas GlyphFrame(int frame) {
    CCanvas canvas(32, 40);
    // Frames 0 to 3 put the top at 8, 14, 8 and 2, which is one full bob over four frames.
    const float top = 8.0f + 6.0f * std::sin(float(frame) * 3.14159265f / 2.0f);
    canvas.Shape(
        [=](float x, float y) {
            const float dy = y - top;
            // The shape is the intersection of three regions. Two are the bands below top and
            // above top+18. The third has a half-width of 0.6(18-dy), which shrinks from 10.8 to
            // zero at the tip.
            return std::max({top - y, dy - 18.0f, std::abs(x - 16) - (18.0f - dy) * 0.6f});
        },
        Hex(0xfff6d8));
    return canvas;
}

// The slider's groove, with room at both ends for the knob's half.
CCanvas SliderTrack() {
    CCanvas canvas(320, 32);
    // The outer groove is 12 pixels tall and centred on y=16; the inner one sits 2 pixels inside
    // it.
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 2, 10, 318, 22, 6); }, Hex(0xb8c8f0, 0.9f));
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 4, 12, 316, 20, 4); }, Hex(0x253560, 0.9f));
    return canvas;
}

CCanvas SliderKnob() {
    CCanvas canvas(32, 32);
    // A white disc of radius 14 under a blue disc of radius 10 leaves a white ring 4 pixels wide.
    canvas.Shape([](float x, float y) { return CircleDistance(x, y, 16, 16, 14); }, Hex(0xffffff));
    canvas.Shape([](float x, float y) { return CircleDistance(x, y, 16, 16, 10); }, Hex(0x4a68b8));
    return canvas;
}

} // namespace

std::vector<CPicture> DrawInterface() {
    std::vector<CPicture> pictures;
    pictures.push_back({"image/button.png", Button(Hex(0x253560, 0.85f), Hex(0xb8c8f0))});
    pictures.push_back({"image/button_hover.png", Button(Hex(0x4a68b8, 0.95f), Hex(0xffffff))});
    pictures.push_back({"image/window.png", MessageWindow()});
    // The frames are saved as glyph0.png to glyph3.png.
    for (int frame = 0; frame < 4; ++frame)
        pictures.push_back({"image/glyph" + std::to_string(frame) + ".png", GlyphFrame(frame)});
    pictures.push_back({"image/slider_track.png", SliderTrack()});
    pictures.push_back({"image/slider_knob.png", SliderKnob()});
    return pictures;
}

} // namespace velmora::art
