// Transitions and screenshots on a screen drawn by the software renderer: scenes of image layers, a cross-fade and a
// rule wipe between them, thumbnails and the frame screenshot, checked against pixel values from the blend formulas.
#include "display/Transition.h"
#include "render/Screenshot.h"
#include "render/software/GdiRenderer.h"

#include "display/ImageLayer.h"
#include "display/Stage.h"
#include "display/VelmoraLayer.h"
#include "file/Memory.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "support/EngineCapture.h"
#include "support/HeadlessScreen.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

// Opaque ARGB colours; Pixel drops the top byte, so checks compare RGB only.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

// Row y of the raw bytes starts at y * w * bpp. Failures are only recorded by EXPECT, and the
// bytes are returned anyway.
std::vector<std::uint8_t> EncodePng(int w, int h, int format, const std::vector<std::uint8_t>& bytes) {
    CSurface s;
    EXPECT_FALSE(s.Create(w, h, format, false));
    const int bpp = s.GetBytesPerPixel();
    for (int y = 0; y < h; ++y)
        std::copy_n(bytes.begin() + std::ptrdiff_t(y) * w * bpp, w * bpp, s.GetLine(y));
    std::vector<std::uint8_t> png;
    EXPECT_FALSE(CPng::Save(s, png));
    return png;
}

// Each test starts on an 8x4 headless window with red already shown, because SetUp builds the
// scene, flips it and draws a frame. The window is declared before the renderer, so it outlives
// the renderer that draws to it.
class TransitionStage : public ::testing::Test {
protected:
    void SetUp() override {
        // Rule rows {0, 100} and {200, 255}: once tiled, pixel (x, y) reads entry (x % 2, y % 2).
        // The 1x1 opaque colour.png is a format the rule loader refuses.
        files["rule.png"] = EncodePng(2, 2, kFormatGray, {0, 100, 200, 255});
        files["colour.png"] = EncodePng(1, 1, kFormatOpaque, {1, 2, 3, 255});
        renderer = std::make_shared<CGdiRenderer>();
        ASSERT_FALSE(renderer->Init(&screen.Window()));
        stage = std::make_unique<CStage>(renderer, true, CStageSettings{}, test::MemoryFileReader(files));
        ShowScene(kRed);
        stage->Flip();
        stage->DrawFrame();
    }

    // Puts a full-screen opaque layer of one colour on the edit page.
    void ShowScene(std::uint32_t colour) {
        auto layer = std::make_shared<CImageLayer>(renderer);
        auto surface = std::make_shared<CSurface>();
        ASSERT_FALSE(surface->Create(8, 4, kFormatOpaque, false));
        surface->Fill(colour);
        layer->SetSurface(surface);
        stage->GetRoot()->SetChild("bg", std::make_shared<CVelmoraLayer>(renderer, nullptr, layer));
    }

    std::uint32_t Pixel(int x, int y) { return std::uint32_t(renderer->GetPixel({x, y})) & 0xFFFFFF; }

    std::map<std::string, std::vector<std::uint8_t>> files;
    test::CHeadlessScreen screen{8, 4};
    std::shared_ptr<CGdiRenderer> renderer;
    std::unique_ptr<CStage> stage;
};

// Blue goes on the edit page while red stays shown. A type 1 fade runs from 0 to 1 and starts
// wholly on the old picture. At 0.5 each channel is halfway, and after EndTransition blue is drawn
// directly.
TEST_F(TransitionStage, CrossFadeBlendsOldAndNewThenEnds) {
    ShowScene(kBlue);
    stage->DrawFrame();
    EXPECT_EQ(Pixel(3, 2), 0xFF0000u); // the edit page is not shown yet

    // Type 1, time 500, no rule file.
    TTransRequest request{"1", 500, "", 0, false, ""};
    const TTransOutcome outcome = StartTransition(*stage, request, false);
    EXPECT_EQ(outcome.kind, TTransOutcome::kCrossFade);
    EXPECT_EQ(outcome.from, 0.0f);
    EXPECT_EQ(outcome.to, 1.0f);
    EXPECT_EQ(outcome.waitStatus, kStatusEffectWait);
    stage->DrawFrame();
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);

    SetCrossFadeAlpha(*stage, 0.5f);
    stage->DrawFrame();
    // h = 128: red 255 + (128 * -255 >> 8) = 127, blue 0 + (128 * 255 >> 8) = 127
    EXPECT_EQ(Pixel(0, 0), 0x7F007Fu);
    EXPECT_EQ(Pixel(7, 3), 0x7F007Fu);

    EndTransition(*stage);
    stage->DrawFrame();
    EXPECT_EQ(stage->GetTransitionState(), kTransitionNone);
    EXPECT_EQ(Pixel(5, 1), 0x0000FFu);
}

// A rule wipe runs from 0 to 255 and waits on its own. Ending it drops the mask and resets vague
// to -1.
TEST_F(TransitionStage, RuleWipeTilesSmallRuleAndFollowsStep) {
    ShowScene(kGreen);
    TTransRequest request{"2", 1000, "rule.png", 0, true, "0"};
    const TTransOutcome outcome = StartTransition(*stage, request, false);
    ASSERT_EQ(outcome.kind, TTransOutcome::kRule) << outcome.message;
    EXPECT_EQ(outcome.from, 0.0f);
    EXPECT_EQ(outcome.to, 255.0f);
    EXPECT_EQ(outcome.waitStatus, kStatusOwnWait);

    // The 2 x 2 rule {0, 100; 200, 255} repeats over the 8 x 4 screen. At step 0 with vague 0 only rule value 0 is
    // covered: alpha 255 (255 + 1) >> 8 = 255, green 0 + (255 * 255 >> 8) = 254, red 255 + (255 * -255 >> 8) = 0.
    stage->DrawFrame();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool covered = x % 2 == 0 && y % 2 == 0;
            EXPECT_EQ(Pixel(x, y), covered ? 0x00FE00u : 0xFF0000u) << x << "," << y;
        }

    // Step 200 covers rule values up to 200. By x % 2 and y % 2, (4, 2), (5, 0) and (6, 1) read 0,
    // 100 and 200, while (7, 3) reads 255.
    stage->SetRuleStep(200);
    stage->DrawFrame();
    EXPECT_EQ(Pixel(4, 2), 0x00FE00u); // 0
    EXPECT_EQ(Pixel(5, 0), 0x00FE00u); // 100
    EXPECT_EQ(Pixel(6, 1), 0x00FE00u); // 200
    EXPECT_EQ(Pixel(7, 3), 0xFF0000u); // 255

    EndTransition(*stage);
    stage->DrawFrame();
    // Green is now drawn directly, so it reads 255, not the 254 the blend gave.
    EXPECT_EQ(Pixel(7, 3), 0x00FF00u);
    int vague = 0, step = 0;
    stage->GetTransitionLayer()->GetMaskTransition(vague, step);
    EXPECT_EQ(vague, -1);
    EXPECT_EQ(stage->GetTransitionLayer()->GetMask(), nullptr);
}

// A cross-fade started during a rule wipe drops the mask. At alpha 1, pixel (7, 3), with rule
// value 255 and not yet reached by the wipe, shows green.
TEST_F(TransitionStage, CrossFadeReplacingRuleWipeDropsRuleMask) {
    ShowScene(kGreen);
    ASSERT_EQ(StartTransition(*stage, {"2", 1000, "rule.png", 0, false, ""}, false).kind, TTransOutcome::kRule);
    stage->DrawFrame();
    ASSERT_NE(stage->GetTransitionLayer()->GetMask(), nullptr);
    ASSERT_EQ(StartTransition(*stage, {"1", 1000, "", 0, false, ""}, false).kind, TTransOutcome::kCrossFade);
    SetCrossFadeAlpha(*stage, 1.0f);
    stage->DrawFrame();
    EXPECT_EQ(stage->GetTransitionLayer()->GetMask(), nullptr);
    // every pixel shows the new picture, including those the rule had not reached
    EXPECT_EQ(Pixel(7, 3), 0x00FF00u);
}

// Scale is min(8 / 4, 4 / 2) = 2, so window pixel (4, 2) lies inside the scaled picture. The
// second fade must show green, not the blue left by the first.
TEST(TransitionScaledStage, SecondCrossFadeShowsItsOwnNewPicture) {
    // A 4 x 2 game in an 8 x 4 window: the transition layer is drawn scaled, through a resampled copy.
    test::CHeadlessScreen screen(8, 4);
    auto renderer = std::make_shared<CGdiRenderer>();
    ASSERT_FALSE(renderer->Init(&screen.Window()));
    CStageSettings settings;
    settings.width = 4;
    settings.height = 2;
    // Every read fails; the test needs no file.
    CStage stage(renderer, true, settings, [](const std::string&, CMemory&) { return true; });
    auto show = [&](std::uint32_t colour) {
        auto layer = std::make_shared<CImageLayer>(renderer);
        auto surface = std::make_shared<CSurface>();
        ASSERT_FALSE(surface->Create(4, 2, kFormatOpaque, false));
        surface->Fill(colour);
        layer->SetSurface(surface);
        stage.GetRoot()->SetChild("bg", std::make_shared<CVelmoraLayer>(renderer, nullptr, layer));
    };
    show(kRed);
    stage.Flip();
    for (std::uint32_t colour : {kBlue, kGreen}) {
        show(colour);
        StartTransition(stage, {"1", 100, "", 0, false, ""}, false);
        stage.DrawFrame();
        SetCrossFadeAlpha(stage, 1.0f);
        stage.DrawFrame();
        EXPECT_EQ(std::uint32_t(renderer->GetPixel({4, 2})) & 0xFFFFFF, colour & 0xFFFFFF);
        EndTransition(stage);
    }
}

// Without the fifth field set, the wait is on the effect. With it set, "1" also waits on the
// effect and "0" waits on its own. "2" waits on its own unless the last argument is true.
TEST_F(TransitionStage, InputParameterChoosesWait) {
    EXPECT_EQ(TransitionWaitStatus({"1", 0, "", 0, false, ""}, false), kStatusEffectWait);
    EXPECT_EQ(TransitionWaitStatus({"1", 0, "", 0, true, "1"}, false), kStatusEffectWait);
    EXPECT_EQ(TransitionWaitStatus({"1", 0, "", 0, true, "0"}, true), kStatusOwnWait);
    EXPECT_EQ(TransitionWaitStatus({"1", 0, "", 0, true, "2"}, false), kStatusOwnWait);
    EXPECT_EQ(TransitionWaitStatus({"1", 0, "", 0, true, "2"}, true), kStatusEffectWait);
}

// Type 0 swaps pages at once, leaves no transition state, and blue shows on the next frame.
TEST_F(TransitionStage, TypeZeroFlipsAtOnce) {
    ShowScene(kBlue);
    const TTransOutcome outcome = StartTransition(*stage, {"0", 0, "", 0, false, ""}, false);
    EXPECT_EQ(outcome.kind, TTransOutcome::kFlipped);
    EXPECT_EQ(outcome.waitStatus, kStatusOwnWait);
    EXPECT_EQ(stage->GetTransitionState(), kTransitionNone);
    stage->DrawFrame();
    EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
}

// A rule of the wrong format and a missing file each fail with their own message and start
// nothing, so red stays. Type 7 yields nothing.
TEST_F(TransitionStage, BadRuleImagesLeaveScreenUnchanged) {
    ShowScene(kBlue);
    TTransOutcome outcome = StartTransition(*stage, {"2", 100, "colour.png", 8, false, ""}, false);
    EXPECT_EQ(outcome.kind, TTransOutcome::kFailed);
    EXPECT_EQ(outcome.message, kRuleFormatMessage);
    outcome = StartTransition(*stage, {"2", 100, "missing.png", 8, false, ""}, false);
    EXPECT_EQ(outcome.kind, TTransOutcome::kFailed);
    EXPECT_EQ(outcome.message, kRuleLoadMessage);
    EXPECT_EQ(stage->GetTransitionState(), kTransitionNone);
    stage->DrawFrame();
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(StartTransition(*stage, {"7", 100, "", 0, false, ""}, false).kind, TTransOutcome::kNothing);
}

// Before Take there is nothing to scale, and a zero width is refused; both return true with a
// message. The red 8x4 frame scaled to 4x2 stays red.
TEST_F(TransitionStage, ThumbnailScalesCapturedFrame) {
    CScreenshot shot;
    std::vector<std::uint8_t> png;
    std::string message;
    EXPECT_TRUE(shot.MakeThumbnail(4, 2, png, message));
    EXPECT_EQ(message, kNoScreenshotMessage);

    stage->DrawFrame();
    shot.Take(*renderer, 0, 0);
    EXPECT_TRUE(shot.MakeThumbnail(0, 2, png, message));
    EXPECT_EQ(message, kBadParameterMessage);
    ASSERT_FALSE(shot.MakeThumbnail(4, 2, png, message));
    CPng loader;
    CSurface decoded;
    ASSERT_FALSE(loader.Load(decoded, png));
    EXPECT_EQ(decoded.GetWidth(), 4);
    EXPECT_EQ(decoded.GetHeight(), 2);
    EXPECT_EQ(std::uint32_t(decoded.GetPixel({3, 1})) & 0xFFFFFF, 0xFF0000u);

    // A name with no extension gets .png; a name with one is kept.
    EXPECT_EQ(CScreenshot::ThumbnailFileName("save/thumb01"), "save/thumb01.png");
    EXPECT_EQ(CScreenshot::ThumbnailFileName("thumb.bmp"), "thumb.bmp");
}

// The file holds the last drawn frame, the 0.5 cross-fade, at the window's 8-pixel width. Writing
// into a directory that does not exist returns true.
TEST_F(TransitionStage, FrameScreenshotWritesLastFrame) {
    ShowScene(kBlue);
    StartTransition(*stage, {"1", 500, "", 0, false, ""}, false);
    SetCrossFadeAlpha(*stage, 0.5f);
    stage->DrawFrame();
    test::ScratchDir dir;
    ASSERT_FALSE(WriteFrameScreenshot(*renderer, (dir / "shot.png").string()));
    const std::string bytes = test::ScratchDir::Read(dir / "shot.png");
    CPng loader;
    CSurface decoded;
    // Read returns a string, so its bytes are viewed as uint8 for Load.
    ASSERT_FALSE(loader.Load(decoded, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    EXPECT_EQ(decoded.GetWidth(), 8);
    EXPECT_EQ(std::uint32_t(decoded.GetPixel({2, 2})) & 0xFFFFFF, 0x7F007Fu);
    EXPECT_TRUE(WriteFrameScreenshot(*renderer, (dir / "no" / "such" / "dir.png").string()));
}

} // namespace
} // namespace velmora
