// Two characters in the same simple style, told apart by their colours.
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace velmora::art {

namespace {

struct CLook {
    CColor coat;
    CColor hair;
    CColor eyes;
};

CCanvas Character(const CLook& look) {
    CCanvas canvas(400, 640);
    const CColor skin = Hex(0xffe3cf);
    // Body: a trapezoid narrowing to the shoulders, rounded by taking the distance of a slightly smaller one.
    canvas.Shape(
        [](float x, float y) {
            const float half = 70.0f + (y - 300.0f) * 0.35f;
            return std::max(std::abs(x - 200) - half, std::max(300.0f - y, y - 660.0f)) - 10.0f;
        },
        look.coat);
    canvas.Shape([](float x, float y) { return RoundRectDistance(x, y, 180, 250, 220, 310, 8); }, skin);
    canvas.Shape([](float x, float y) { return CircleDistance(x, y, 200, 180, 92); }, skin);
    // Hair: a cap over the upper half of the head with a fringe.
    canvas.Shape(
        [](float x, float y) {
            return std::max(CircleDistance(x, y, 200, 170, 104), y - 150 - 18 * std::abs(std::sin((x - 200) / 22)));
        },
        look.hair);
    for (const float eye : {165.0f, 235.0f})
        canvas.Shape([=](float x, float y) { return CircleDistance(x, y, eye, 195, 11); }, look.eyes);
    canvas.Shape([](float x, float y) { return std::max(CircleDistance(x, y, 200, 222, 16), 222 - y); }, Hex(0xc0504d));
    return canvas;
}

} // namespace

std::vector<CPicture> DrawCharacters() {
    std::vector<CPicture> pictures;
    pictures.push_back({"image/chara_mio.png", Character({Hex(0x2f8f8a), Hex(0x3b2a4a), Hex(0x1d4e6b)})});
    pictures.push_back({"image/chara_ren.png", Character({Hex(0xe0705a), Hex(0xc99a3c), Hex(0x5a3a1d)})});
    return pictures;
}

} // namespace velmora::art
