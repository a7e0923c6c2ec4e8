// Backgrounds: the title's night sky, a park by day and a room at dusk.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora::art {

namespace {

// All three backgrounds share this 1280 by 720 size.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A fixed sequence, so the stars fall in the same places every time.
std::uint32_t Next(std::uint32_t& state) {
    // This is a linear congruential step with 32-bit wraparound. It returns the top 24 bits,
    // because the low bits of such a generator repeat quickly.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

CCanvas NightSky() {
    CCanvas canvas(kWidth, kHeight);
    // A vertical gradient from the top row to the bottom row.
    canvas.Fill([](float, float y) { return Mix(Hex(0x0b1030), Hex(0x4a2a6a), y / kHeight); });
    std::uint32_t seed = 7;
    for (int i = 0; i < 160; ++i) {
        // Stars fall in the upper 480 rows. Their radius runs from 0.6 up to 0.6 plus 99/80, about
        // 1.84.
        const float x = float(Next(seed) % kWidth), y = float(Next(seed) % (kHeight * 2 / 3));
        const float r = 0.6f + float(Next(seed) % 100) / 80.0f;
        canvas.Shape([=](float px, float py) { return CircleDistance(px, py, x, y, r); }, Hex(0xfff6d8, 0.9f));
    }
    // A crescent: the moon's disc less a shifted one.
    canvas.Shape(
        [](float x, float y) {
            // The larger of the two distances is the disc with the shifted disc cut out of it.
            return std::max(CircleDistance(x, y, 1010, 170, 90), -CircleDistance(x, y, 1045, 150, 80));
        },
        Hex(0xfff2c0));
    // The distance is the horizon height minus y, which is negative below a wavy line at 600±30,
    // so the dark ground fills everything beneath it.
    canvas.Shape([](float x, float y) { return (600 + 30 * std::sin(x / 130.0f)) - y; }, Hex(0x140c28));
    return canvas;
}

CCanvas Park() {
    CCanvas canvas(kWidth, kHeight);
    canvas.Fill([](float x, float y) {
        const CColor sky = Mix(Hex(0x6fb6ff), Hex(0xdff1ff), y / 480.0f);
        // The glow falls off exponentially with distance from the sun at (260,140); at 160 pixels
        // its weight is e^-1, about 0.37.
        const float glow = std::exp(-std::hypot(x - 260, y - 140) / 160.0f);
        return Mix(sky, Hex(0xfff7d0), glow);
    });
    canvas.Shape([](float x, float y) { return CircleDistance(x, y, 260, 140, 56); }, Hex(0xfffbe8));
    // The far hill is painted before the near one, so the near hill covers it.
    canvas.Shape([](float x, float y) { return (430 + 40 * std::sin(x / 210.0f + 1.0f)) - y; }, Hex(0x7cc46a));
    canvas.Shape([](float x, float y) { return (520 + 30 * std::sin(x / 150.0f)) - y; }, Hex(0x4e9a4a));
    // A path that widens downward from y=470, with a half-width of (y-470)/2; at y=570 it reaches
    // 50 either side of x=640.
    canvas.Shape([](float x, float y) { return std::max(std::abs(x - 640) - (y - 470) * 0.5f, 470 - y); },
                 Hex(0xd8c8a0));
    return canvas;
}

CCanvas Room() {
    CCanvas canvas(kWidth, kHeight);
    canvas.Fill([](float, float y) {
        // The wall fills rows above 540 and the floor fills the last 180 rows, each with its own
        // gradient.
        return y < 540 ? Mix(Hex(0xf3d9b8), Hex(0xe2b98e), y / 540.0f)
                       : Mix(Hex(0x8a5a3c), Hex(0x6a412a), (y - 540) / 180);
    });
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 150, 110, 530, 400, 6); }, Hex(0x6a412a));
    // The window pane is inset 16 pixels inside the frame drawn just before it.
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 166, 126, 514, 384, 2); }, Hex(0xf59c6b));
    canvas.Shape([](float x, float y) { return CircleDistance(x, y, 420, 330, 40); }, Hex(0xffe0a0));
    // A bar 8 wide centred on x=340, running from y=126 to y=384.
    canvas.Shape([](float x, float y) { return std::max(std::abs(x - 340) - 4, std::abs(y - 255) - 129); },
                 Hex(0x6a412a));
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 800, 250, 1180, 270, 3); }, Hex(0x7a4d30));
    for (int i = 0; i < 6; ++i) {
        // Each book starts 52 pixels to the right of the last and is 40 wide. Heights are 80 plus
        // (37i mod 50), giving 80, 117, 104, 91, 128 and 115. Every book stands on the shelf top
        // at y=250.
        const float left = 820.0f + float(i) * 52, height = 80.0f + float((i * 37) % 50);
        canvas.Shape([=](float x, float y) { return RoundRectDistance(x, y, left, 250 - height, left + 40, 250, 3); },
                     Mix(Hex(0x3d6b8c), Hex(0xb0463c), float(i) / 5));
    }
    return canvas;
}

} // namespace

// Each picture's path sits below the output folder, and all three canvases are drawn before this
// returns.
std::vector<CPicture> DrawBackgrounds() {
    std::vector<CPicture> pictures;
    pictures.push_back({"image/bg_title.png", NightSky()});
    pictures.push_back({"image/bg_park.png", Park()});
    pictures.push_back({"image/bg_room.png", Room()});
    return pictures;
}

} // namespace velmora::art
