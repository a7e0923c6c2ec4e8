// Rule images for wipes: dark pixels change first.
#include "Pictures.h"

#include <cmath>

namespace velmora::art {

namespace {

CColor Gray(float v) {
    return {v, v, v, 1};
}

} // namespace

std::vector<CPicture> DrawRules() {
    std::vector<CPicture> pictures;
    CCanvas wipe(1280, 720, true);
    wipe.Fill([](float x, float) { return Gray(x / 1280.0f); });
    pictures.push_back({"rule/wipe_right.png", wipe});
    CCanvas circle(1280, 720, true);
    circle.Fill([](float x, float y) { return Gray(std::hypot(x - 640, y - 360) / 735.0f); });
    pictures.push_back({"rule/circle.png", circle});
    // A small tile: the engine repeats rule images smaller than the screen.
    CCanvas blinds(64, 64, true);
    blinds.Fill([](float, float y) { return Gray(y / 64.0f); });
    pictures.push_back({"rule/blinds.png", blinds});
    return pictures;
}

} // namespace velmora::art
