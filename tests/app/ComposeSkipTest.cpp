// An unchanged scene is not composed again: a run that skips those frames shows, frame by frame, exactly what a run
// that composes every frame shows. A change that does not count as one shows up here as a stale frame.
#include "app/EngineAssembly.h"
#include "app/EngineDisplay.h"
#include "app/RunOptions.h"
#include "app/Settings.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "script/Velmora.h"
#include "script/VelmoraParser.h"
#include "support/HeadlessScreen.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

// The largest difference of one channel. The frame buffer is not cleared between frames, so composing an unchanged
// scene once more can move a pixel by one or two steps (a layer with alpha 255 keeps 1/256 of what was under it);
// a change that was not drawn moves far more.
int LargestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// Runs `script` in the demo game's folder (its pictures) on a small screen for `frames` frames of the fixed clock,
// handing each frame to `seen`; the number of frames presented.
int RunScene(const std::string& script, int frames, bool alwaysCompose,
             const std::function<void(int frame, const std::vector<std::uint8_t>&)>& seen) {
    int presents = 0;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(SourceRoot() / "games" / "demo");
    ReadSettings(CDynamicVariables::Instance());
    CDynamicVariables::Instance().SetInt("ini.Width", kWidth);
    CDynamicVariables::Instance().SetInt("ini.Height", kHeight);
    {
        test::CHeadlessScreen screen(kWidth, kHeight);
        CAssemblyOptions options;
        options.stage = CStageSettings::FromVariables(CDynamicVariables::Instance(), false);
        options.fixedClock = true;
        const auto assembly = CEngineAssembly::Create(screen.Platform(), screen.Window(), nullptr, options);
        if (assembly) {
            CVelmora& engine = assembly->Engine();
            CEngineDisplay* display = &assembly->Display();
            display->Stage().SetAlwaysCompose(alwaysCompose);
            engine.Scripts().Store("scene.iet",
                                   std::make_shared<CParsedScript>(CVelmoraParser::ParseText(script, kCharCodeUtf8)));
            if (!engine.Jump("scene.iet", "")) {
                for (int frame = 0; frame < frames; ++frame) {
                    engine.Step(FixedClockTime(frame));
                    display->Draw();
                    seen(frame, screen.Frame());
                }
            }
            presents = screen.PresentCount();
        }
    }
    std::filesystem::current_path(previous);
    CDynamicVariables::Release();
    return presents;
}

// Pictures, colour layers, tweens, an animation, pixel edits, hiding, renaming, deleting and child layers, with
// still stretches between them.
constexpr const char* kScene = R"([lyc id=bg file=image/bg_park]
[lyc id=mio file=image/chara_mio left=-100 top=-20]
[lyc id=box color=0x80FF0000 width=100 height=50 left=300 top=150]
[lyc id=box.inner color=0xFF00FF00 width=20 height=20 left=10 top=10]
[flip]
[wait time=200]
[lytween id=mio param=left from=-100 to=200 time=500 ease=easeout_quad]
[lytween id=box param=alpha from=255 to=0 time=300 loop=1 yoyo=1]
[wait time=700]
[anime id=glyph mode=init file=image/glyph0 left=400 top=200]
[anime id=glyph mode=add file=image/glyph1 time=100]
[anime id=glyph mode=add file=image/glyph2 time=200]
[anime id=glyph mode=add file=image/glyph3 time=300]
[anime id=glyph mode=end time=400]
[flip]
[wait time=600]
[lyedit id=mio mode=negative]
[wait time=100]
[lyprop id=mio visible=0]
[flip]
[wait time=100]
[lyrename id=box name=crate]
[flip]
[wait time=100]
[lydel id=crate]
[flip]
[wait time=300]
)";

TEST(ComposeSkip, SkippedFramesShowWhatComposingWouldShow) {
    SetProcessCharCode(kCharCodeUtf8);
    constexpr int kFrames = 200;
    std::vector<std::vector<std::uint8_t>> composed;
    RunScene(kScene, kFrames, true, [&](int, const std::vector<std::uint8_t>& frame) { composed.push_back(frame); });
    ASSERT_EQ(composed.size(), std::size_t(kFrames));
    int worst = 0, worstFrame = -1;
    const int presents = RunScene(kScene, kFrames, false, [&](int frame, const std::vector<std::uint8_t>& pixels) {
        const int difference = LargestDifference(composed[std::size_t(frame)], pixels);
        if (difference > worst) {
            worst = difference;
            worstFrame = frame;
        }
    });
    EXPECT_LE(worst, 2) << "frame " << worstFrame;
    // The still stretches were skipped, and the moving ones were not.
    EXPECT_LT(presents, kFrames * 3 / 4);
    EXPECT_GT(presents, kFrames / 4);
}

} // namespace
} // namespace velmora::test
