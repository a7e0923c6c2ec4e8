// The demo's title slider is the music's master volume: dragging its knob or stepping it with the keys changes what
// the mixer puts out (the whole run's sound written with -soundout), and a press on it does not leave the title.
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

namespace {

constexpr int kFrames = 300;
// The title is up and still at frame 150; its slider runs from x 480 to 800 at y 640 (32-pixel knob) and starts at
// the engine's 1000, the knob's middle at x 784.
constexpr const char* kTitle = "0 move 640 360\n1 click enter\n150 move 784 656\n";

// The root mean square of the stereo 16-bit samples of frames [first, last) (44100 Hz, 60 frames a second).
double Loudness(const std::vector<std::uint8_t>& wave, int first, int last) {
    std::size_t data = 12;
    while (data + 8 <= wave.size() && std::memcmp(wave.data() + data, "data", 4) != 0)
        data += 8 + (wave[data + 4] | wave[data + 5] << 8 | wave[data + 6] << 16 | std::size_t(wave[data + 7]) << 24);
    data += 8;
    const std::size_t begin = data + std::size_t(first) * 735 * 4;
    const std::size_t end = std::min(wave.size(), data + std::size_t(last) * 735 * 4);
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t at = begin; at + 1 < end; at += 2, ++count) {
        const auto sample = static_cast<std::int16_t>(wave[at] | wave[at + 1] << 8);
        sum += double(sample) * sample;
    }
    return count ? std::sqrt(sum / double(count)) : -1;
}

TEST(DemoVolume, TheTitleSliderSetsTheMusicVolume) {
    ScratchDir dir;
    const auto run = [&](const std::string& input) {
        dir.Write("input.txt", input);
        const auto sound = dir / "sound.wav";
        const auto state = dir / "state.json";
        const int status = RunVelmora({(SourceRoot() / "games" / "demo").string(), "-headless", "-clock", "fixed",
                                       "-frames", std::to_string(kFrames), "-input", (dir / "input.txt").string(),
                                       "-soundout", sound.string(), "-dumpstate", state.string()});
        EXPECT_EQ(status, 0) << input;
        const std::string bytes = ScratchDir::Read(sound);
        return std::make_pair(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), ScratchDir::Read(state));
    };
    const auto [untouched, untouchedState] = run(kTitle);
    const double full = Loudness(untouched, 200, kFrames);
    ASSERT_GT(full, 500) << "the title's music is not playing";
    EXPECT_NE(untouchedState.find("\"s.bgmvol\": 1000,"), std::string::npos);

    struct CCase {
        const char* input;  // after kTitle
        const char* volume; // s.bgmvol at the end
        double low, high;   // the music's loudness against the untouched run
    };
    // About 500 is half the amplitude (-6 dB). The knob's left edge goes to the middle of the pointer's pixel less
    // half the knob: 144.5 of the 288-pixel track at x 640.
    const CCase cases[] = {
        {"152 down lbutton\n154 move 400 656\n156 up lbutton\n", "0", 0, 0},
        {"152 down lbutton\n154 move 640 656\n156 up lbutton\n", "501", 0.45, 0.55},
        {"152 click lbutton\n155 click 36\n", "0", 0, 0},
        {"152 click lbutton\n155 click 36\n157 click right\n159 click right\n", "100", 0.05, 0.15},
    };
    for (const CCase& c : cases) {
        const auto [wave, state] = run(std::string(kTitle) + c.input);
        EXPECT_NE(state.find(std::string("\"s.bgmvol\": ") + c.volume + ","), std::string::npos) << c.input;
        const double ratio = Loudness(wave, 200, kFrames) / full;
        EXPECT_GE(ratio, c.low) << c.input;
        EXPECT_LE(ratio, c.high) << c.input;
    }
}

} // namespace
} // namespace velmora::test
