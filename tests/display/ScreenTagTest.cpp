// The screen tags run by the engine: flip, trans with its waits and its end, takess and savess, on a screen drawn by
// the software renderer; pixels are checked against the blend formulas.
#include "display/ScreenTags.h"

#include "display/LayerTags.h"
#include "display/Stage.h"
#include "display/Transition.h"
#include "display/TweenManager.h"
#include "display/VelmoraLayer.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/Memory.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "render/SurfaceManager.h"
#include "render/software/GdiRenderer.h"
#include "script/EngineServices.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "script/VelmoraParser.h"
#include "support/EngineCapture.h"
#include "support/HeadlessScreen.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace velmora {
namespace {

// The display part of the frame step, with the transitions answered by the screen tags.
class CScreenDisplay : public IDisplayService {
public:
    // Keeps a reference to the screen tags so the engine's transition questions are answered by
    // them; the fixture builds them before this object.
    CScreenDisplay(CTweenManager& tweens, CStage& stage, CScreenTags& screen)
        : m_tweens(tweens), m_stage(stage), m_screen(screen) {}
    void AdvanceTweens(std::uint32_t now) override { m_tweens.Tick(now); }
    void Update(std::uint32_t) override { m_stage.Update(); }
    // Clears the tweens first, then resets the screen tags.
    void Reset() override {
        m_tweens.Clear();
        m_screen.Reset();
    }
    // The engine's waits on transitions poll this each frame.
    bool IsTransitionRunning() override { return m_screen.IsTransitionRunning(); }
    void EndTransition() override { m_screen.EndTransition(); }
    void StartResetTransition(std::uint32_t milliseconds) override { m_screen.StartResetTransition(milliseconds); }
    void ShowAvoidScreen(const std::string&, bool) override {}
    void SetLayersVisible(const std::vector<std::string>&, bool) override {}
    bool IsVideoPlaying(const std::string&) override { return false; }

private:
    CTweenManager& m_tweens;
    CStage& m_stage;
    CScreenTags& m_screen;
};

// Each pixel is one byte, written through GetLine(y)[x], so the gray format holds one byte per
// pixel.
std::vector<std::uint8_t> EncodeGray(int width, int height, std::uint8_t (*value)(int x, int y)) {
    CSurface surface;
    EXPECT_FALSE(surface.Create(width, height, kFormatGray, false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.GetLine(y)[x] = value(x, y);
    std::vector<std::uint8_t> png;
    EXPECT_FALSE(CPng::Save(surface, png));
    return png;
}

// One byte of the cross-fade: the transition surface (opaque) over the old picture with opacity h.
int CrossFadeByte(int oldByte, int newByte, float alpha) {
    const int h = static_cast<int>(std::floor(alpha * 255.0f + 0.5f));
    return h >= 255 ? newByte : oldByte + ((h * (newByte - oldByte)) >> 8);
}

// One 8x4 layer fills the whole 8x4 headless screen, and the flip makes it shown.
constexpr const char* kRedScene = "[lyc id=bg width=8 height=4 color=ff0000][flip]";
// The probe records "after" only once the script has passed every wait before it.
constexpr const char* kProbeLine = "[probe id=after][stop]";

class ScreenTagTest : public ::testing::Test {
protected:
    // The rule images must be in `files` before the stage that reads them is built.
    void SetUp() override {
        SetProcessCharCode(kCharCodeUtf8);
        // Column x of the rule is 32·x + 16: the left half is darker and changes first.
        files["rule.png"] = EncodeGray(8, 4, [](int x, int) { return std::uint8_t(32 * x + 16); });
        // A 2x1 rule: value 0 at column 0 and 255 at column 1.
        files["small_rule.png"] = EncodeGray(2, 1, [](int x, int) { return std::uint8_t(x == 0 ? 0 : 255); });
        CSurface colour;
        ASSERT_FALSE(colour.Create(2, 2, kFormatOpaque, false));
        // An opaque image rather than a gray one, used below as a rule in the wrong format.
        ASSERT_FALSE(CPng::Save(colour, files["colour.png"]));
        renderer = std::make_shared<CGdiRenderer>();
        ASSERT_FALSE(renderer->Init(&headless.Window()));
        stage = std::make_unique<CStage>(renderer, true, CStageSettings{}, test::MemoryFileReader(files), &tweens);
        engine = std::make_unique<CVelmora>();
        RegisterEngineTags(*engine);
        test::CaptureLog(*engine, lines, 1);
        layers = std::make_unique<CLayerTags>(engine->TagContext(), *stage, tweens);
        layers->Register();
        screen = std::make_unique<CScreenTags>(engine->TagContext(), *stage, tweens);
        screen->Register();
        display = std::make_unique<CScreenDisplay>(tweens, *stage, *screen);
        engine->SetDisplay(display.get());
        engine->Tags().Add("probe",
                           [this](const CScriptBlock& block, bool) { probes.push_back(block.GetParam("id")); });
    }

    // The engine's pointer to the display is cleared before the engine is destroyed.
    void TearDown() override {
        engine->SetDisplay(nullptr);
        engine.reset();
    }

    // Runs the script from its start in a frame at `now`, then draws that frame.
    void Run(const std::string& text, std::uint32_t at = 1000) {
        static int count = 0;
        const std::string name = "screen" + std::to_string(++count) + ".iet";
        engine->Scripts().Store(name, std::make_shared<CParsedScript>(CVelmoraParser::ParseText(text, kCharCodeUtf8)));
        ASSERT_FALSE(engine->Jump(name, ""));
        Frame(at);
    }

    // The frame is drawn after the step, so Pixel reads show that step's result.
    void Frame(std::uint32_t at) {
        engine->Step(at);
        stage->DrawFrame();
    }

    // Command skip through unread text.
    void SetSkipping(bool on) {
        engine->AllowUnreadSkip(on);
        engine->SetSkipAllowed(on);
        engine->SetCommandSkip(on, true);
    }

    // Drops the top byte so only the RGB value is compared.
    std::uint32_t Pixel(int x, int y) { return std::uint32_t(renderer->GetPixel({x, y})) & 0xFFFFFF; }

    bool Logged(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }

    std::map<std::string, std::vector<std::uint8_t>> files;
    test::CHeadlessScreen headless{8, 4};
    std::shared_ptr<CGdiRenderer> renderer;
    CTweenManager tweens;
    std::unique_ptr<CStage> stage;
    std::unique_ptr<CVelmora> engine;
    std::unique_ptr<CLayerTags> layers;
    std::unique_ptr<CScreenTags> screen;
    std::unique_ptr<CScreenDisplay> display;
    std::vector<std::string> lines;
    std::vector<std::string> probes;
};

// The first Run makes a red layer without a flip, so the screen stays black; the second flips it
// and red shows.
TEST_F(ScreenTagTest, FlipShowsTheEditPages) {
    Run("[lyc id=bg width=8 height=4 color=ff0000]" + std::string(kProbeLine));
    EXPECT_EQ(Pixel(3, 2), 0x000000u) << "layer changes wait for flip";
    Run(std::string(kRedScene) + kProbeLine);
    EXPECT_EQ(Pixel(3, 2), 0xFF0000u);
}

// Type 1 is the cross-fade that CrossFadeByte models. The tween starts at 1010, so by 1060 it is
// halfway through 100 ms and ends at 1110, and the probe runs on the frame after.
TEST_F(ScreenTagTest, CrossFadeWaitsForTheEffectAndFollowsTheTween) {
    Run(std::string(kRedScene) + "[lyc id=bg width=8 height=4 color=0000ff][trans type=1 time=100]" + kProbeLine);
    EXPECT_EQ(engine->Status(), kStatusEffectWait);
    EXPECT_TRUE(screen->IsTransitionRunning());
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u) << "the fade starts from the old picture";
    Frame(1010); // the tween starts on this frame's clock
    Frame(1060);
    // Both channels come to 127 at half way, as traced in CrossFadeByte.
    const int r = CrossFadeByte(255, 0, 0.5f), b = CrossFadeByte(0, 255, 0.5f);
    EXPECT_EQ(Pixel(5, 3), std::uint32_t(r) << 16 | std::uint32_t(b));
    EXPECT_TRUE(probes.empty());
    Frame(1110); // the tween ends: the new picture is shown; the effect wait ends on this frame's poll
    EXPECT_FALSE(screen->IsTransitionRunning());
    EXPECT_EQ(Pixel(5, 3), 0x0000FFu);
    EXPECT_EQ(engine->Status(), kStatusRunning);
    Frame(1120);
    EXPECT_EQ(probes, std::vector<std::string>{"after"});
}

TEST_F(ScreenTagTest, InputParameterChoosesTheWait) {
    struct CCase {
        const char* input;
        bool skipping;
        std::int32_t status;
    };
    // No input, or input=1, gives the effect wait. input=0 and input=2 give the script's own wait,
    // except that input=2 while skipping gives the effect wait.
    const CCase cases[] = {
        {"", false, kStatusEffectWait},        {" input=1", false, kStatusEffectWait},
        {" input=0", false, kStatusOwnWait},   {" input=2", false, kStatusOwnWait},
        {" input=2", true, kStatusEffectWait},
    };
    for (const CCase& c : cases) {
        probes.clear();
        SetSkipping(c.skipping);
        Run(std::string(kRedScene) + "[trans type=1 time=100" + c.input + "]" + kProbeLine);
        EXPECT_EQ(engine->Status(), c.status) << c.input << " skipping " << c.skipping;
        SetSkipping(false);
        // Ended from outside (a window button), the transition takes either wait with it.
        screen->EndTransition();
        // Two frames: the ended transition releases the wait, and the script then reaches the
        // probe.
        Frame(1005);
        Frame(1006);
        EXPECT_EQ(probes, std::vector<std::string>{"after"}) << c.input << " skipping " << c.skipping;
    }
}

TEST_F(ScreenTagTest, UninterruptibleTransitionResumesTheScriptWhenItEnds) {
    Run(std::string(kRedScene) +
        "[lyc id=bg width=8 height=4 color=00ff00]"
        "[trans type=2 rule=rule.png vague=0 time=100 input=0]" +
        kProbeLine);
    EXPECT_EQ(engine->Status(), kStatusOwnWait);
    Frame(1010);
    Frame(1060); // step 127: rule values up to 127 (columns 0 to 3) show the new picture
    for (int x = 0; x < 8; ++x) {
        // m is column x's rule value: 16, 48, 80 and 112 are at most 127, so columns 0-3 are
        // covered. For coverage 255, sa = (255 x 256) >> 8 = 255, giving red 255 + floor(-65025 /
        // 256) = 0 and green (255 x 255) >> 8 = 254, so 0x00FE00. For coverage 0, sa = 255 >> 8 =
        // 0, leaving the old red.
        const int m = 32 * x + 16;
        const int coverage = m <= 127 ? 255 : 0;
        const int sa = (255 * (coverage + 1)) >> 8;
        const std::uint32_t expected =
            sa == 0 ? 0xFF0000u
                    : std::uint32_t(255 + ((sa * (0 - 255)) >> 8)) << 16 | std::uint32_t((sa * 255) >> 8) << 8;
        EXPECT_EQ(Pixel(x, 1), expected) << x;
    }
    EXPECT_TRUE(probes.empty());
    Frame(1110); // the end restores the status; the script runs on in the same frame
    EXPECT_EQ(probes, std::vector<std::string>{"after"});
    EXPECT_EQ(Pixel(7, 1), 0x00FF00u);
}

// A 100000 ms fade would hold the script for a long time; with skipping on, the next frame ends
// it, sets s.clickskip to 1 and shows the new blue picture at once.
TEST_F(ScreenTagTest, SkippingCutsTheEffectWaitShort) {
    Run(std::string(kRedScene) + "[lyc id=bg width=8 height=4 color=0000ff][trans type=1 time=100000]" + kProbeLine);
    SetSkipping(true);
    Frame(1010);
    EXPECT_FALSE(screen->IsTransitionRunning());
    EXPECT_EQ(engine->Variables().GetInteger("s.clickskip"), 1);
    EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
    Frame(1020);
    EXPECT_EQ(probes, std::vector<std::string>{"after"});
    EXPECT_EQ(tweens.Count(), 0u) << "the completed tween is dropped on the next tick";
}

// Type 0 shows the red flip in the same frame, then holds the script for one frame: the probe runs
// in the frame at 1017.
TEST_F(ScreenTagTest, TypeZeroFlipsAndWaitsOneFrame) {
    Run("[lyc id=bg width=8 height=4 color=ff0000][trans type=0]" + std::string(kProbeLine));
    EXPECT_EQ(Pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(engine->Status(), kStatusOwnWait);
    EXPECT_TRUE(probes.empty());
    Frame(1017);
    EXPECT_EQ(probes, std::vector<std::string>{"after"});
}

// A missing rule file and a rule image in the wrong format each log their message. No transition
// starts and no flip happens, and the script reaches the probe.
TEST_F(ScreenTagTest, BadRuleImagesReportAndTheScriptGoesOn) {
    struct CCase {
        const char* rule;
        const char* message;
    };
    const CCase cases[] = {{"missing.png", kRuleLoadMessage}, {"colour.png", kRuleFormatMessage}};
    for (const CCase& c : cases) {
        lines.clear();
        probes.clear();
        Run(std::string(kRedScene) + "[lyc id=bg width=8 height=4 color=0000ff][trans type=2 time=100 rule=" + c.rule +
            "]" + kProbeLine);
        EXPECT_TRUE(Logged(c.message)) << c.rule;
        EXPECT_FALSE(screen->IsTransitionRunning());
        EXPECT_EQ(probes, std::vector<std::string>{"after"});
        EXPECT_EQ(Pixel(0, 0), 0xFF0000u) << "no flip either";
    }
}

// The 2x1 rule is repeated across the 8x4 screen: even columns carry 0 and odd columns 255. Only
// the red channel is checked, which is 0 where the blue picture shows and 0xFF where red remains.
TEST_F(ScreenTagTest, SmallRuleIsTiledFromTheTopLeft) {
    Run(std::string(kRedScene) +
        "[lyc id=bg width=8 height=4 color=0000ff]"
        "[trans type=2 rule=small_rule.png vague=0 time=100 input=0]" +
        kProbeLine);
    Frame(1010);
    Frame(1050); // step 127: the dark even columns show the new picture, the light odd ones the old
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(x, 2) & 0xFF0000u, x % 2 == 0 ? 0u : 0xFF0000u) << x;
}

// After the direct flip, the screen shows blue. The fade's tween, started at 1010, ends at 1110;
// the green edits made at 1120 are never flipped, so blue remains at 1130.
TEST_F(ScreenTagTest, FlipEndsARunningTransitionAndItsTweenShowsNothingMore) {
    Run(std::string(kRedScene) + "[lyc id=bg width=8 height=4 color=0000ff][trans type=1 time=100]" + kProbeLine);
    Frame(1010);
    Frame(1050);
    // Only an event handler's flip can meet a running transition.
    screen->Flip(CScriptBlock(), false);
    EXPECT_FALSE(screen->IsTransitionRunning());
    Run("[lyc id=bg width=8 height=4 color=00ff00]" + std::string(kProbeLine), 1120);
    Frame(1130);
    EXPECT_EQ(Pixel(0, 0), 0x0000FFu) << "the old tween's end must not flip the later edits";
}

// The 50 ms replacement fade starts with the 1010 frame and ends by 1060, releasing the script's
// own wait even though the first 1000 ms fade's tween is still running.
TEST_F(ScreenTagTest, ATransitionReplacingTheAwaitedOneTakesOverTheWait) {
    Run(std::string(kRedScene) + "[lyc id=bg width=8 height=4 color=0000ff][trans type=1 time=1000 input=0]" +
        kProbeLine);
    ASSERT_EQ(engine->Status(), kStatusOwnWait);
    // As an event handler would while the script waits.
    screen->Trans(CScriptBlock("trans", {{"type", "1"}, {"time", "50"}, {"input", "0"}}, 1), false);
    EXPECT_EQ(engine->Status(), kStatusOwnWait);
    Frame(1010);
    Frame(1060); // the replacing fade ends; the first one's tween runs on with nothing to show
    EXPECT_FALSE(screen->IsTransitionRunning());
    EXPECT_EQ(probes, std::vector<std::string>{"after"});
    EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
}

// While debug skip runs, flip, the type-1 fade and type 0 all do nothing: the screen stays black,
// no transition runs, and the script goes straight on to the probe.
TEST_F(ScreenTagTest, TransitionTagsDoNothingInDebugSkip) {
    engine->SetDebugSkipTarget(1000);
    Run("[lyc id=bg width=8 height=4 color=ff0000][flip][trans type=1 time=100][trans type=0][probe id=after]"
        "[stop]");
    EXPECT_FALSE(screen->IsTransitionRunning());
    EXPECT_EQ(probes, std::vector<std::string>{"after"});
    EXPECT_EQ(Pixel(0, 0), 0x000000u);
}

// The reset fade goes from the shown red to the edit page's blue; halfway, at 1060, both channels
// are 127, and by 1110 it has ended on blue.
TEST_F(ScreenTagTest, ResetTransitionFadesToTheEditPagesAndEnds) {
    Run(std::string(kRedScene) + "[lyc id=bg width=8 height=4 color=0000ff]" + kProbeLine);
    screen->StartResetTransition(100);
    EXPECT_TRUE(screen->IsTransitionRunning());
    Frame(1010);
    Frame(1060);
    EXPECT_EQ(Pixel(0, 0),
              std::uint32_t(CrossFadeByte(255, 0, 0.5f)) << 16 | std::uint32_t(CrossFadeByte(0, 255, 0.5f)));
    Frame(1110);
    EXPECT_FALSE(screen->IsTransitionRunning());
    EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
}

// The save folder is pointed at a scratch directory for each test and cleared before the base
// teardown.
class ScreenshotTagTest : public ScreenTagTest {
protected:
    void SetUp() override {
        ScreenTagTest::SetUp();
        CDynamicVariables::Instance().SetString("SaveDataPath", dir.Path().string());
    }
    void TearDown() override {
        CDynamicVariables::Instance().SetString("SaveDataPath", "");
        ScreenTagTest::TearDown();
    }

    // The decoded PNG below the save folder.
    bool Decode(const std::string& name, CSurface& out) {
        const std::string bytes = test::ScratchDir::Read(dir / name);
        CPng png;
        return bytes.empty() ||
               png.Load(out, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }

    std::vector<std::uint8_t> ReadBytes(const std::string& name) {
        const std::string bytes = test::ScratchDir::Read(dir / name);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    test::ScratchDir dir;
};

// savess before any takess logs kNoScreenshotMessage. A zero width and a negative height each log
// kBadParameterMessage, two in all, and no file is written in any of the three cases.
TEST_F(ScreenshotTagTest, SavessReportsBadParametersAndAMissingCapture) {
    Run("[savess width=4 height=2 file=early][stop]");
    EXPECT_TRUE(Logged(kNoScreenshotMessage));
    lines.clear();
    Run(std::string(kRedScene) +
        "[takess][savess width=0 height=2 file=zero][savess width=4 height=-1 file=neg][stop]");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(kBadParameterMessage) != l.npos; }),
              2);
    for (const char* name : {"early.png", "zero.png", "neg.png"})
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
}

TEST_F(ScreenshotTagTest, SavessWritesTheCapturedFrameAndRefreshesTheCache) {
    Run(std::string(kRedScene) + kProbeLine); // frame drawn red
    // The backslashes in the script's file name end up as a folder separator, and the missing
    // extension becomes .png, as the Decode of thumbs/slot1.png below shows.
    Run("[takess][savess width=4 height=2 file=thumbs\\\\slot1][savess file=full.bmp][stop]");
    CSurface thumb;
    ASSERT_FALSE(Decode("thumbs/slot1.png", thumb));
    EXPECT_EQ(thumb.GetWidth(), 4);
    EXPECT_EQ(thumb.GetHeight(), 2);
    EXPECT_EQ(std::uint32_t(thumb.GetPixel({3, 1})) & 0xFFFFFF, 0xFF0000u);
    CSurface full;
    ASSERT_FALSE(Decode("full.bmp", full)) << "a name with an extension is kept; the bytes are PNG";
    EXPECT_EQ(full.GetWidth(), 8) << "absent sizes are the logical screen's";
    EXPECT_EQ(full.GetHeight(), 4);

    // An image loaded from the thumbnail and released stays in the surface cache; the next savess drops it there so
    // that the new picture is read.
    stage->GetSurfaces().SetLimit(1 << 20);
    // The saved bytes are put into the in-memory file map so that the stage's reader can load
    // them.
    files["thumbs/slot1.png"] = ReadBytes("thumbs/slot1.png");
    auto cached = stage->GetSurfaces().Load("thumbs/slot1.png");
    ASSERT_TRUE(cached);
    stage->GetSurfaces().Release(cached);
    Run("[lyc id=bg width=8 height=4 color=0000ff][flip]" + std::string(kProbeLine), 1100);
    // A blue frame is captured at 1200 and written over the same thumbnail; the file map is then
    // refreshed, and the new load must be a different surface showing blue.
    Run("[takess][savess width=4 height=2 file=thumbs/slot1.png][stop]", 1200);
    files["thumbs/slot1.png"] = ReadBytes("thumbs/slot1.png");
    const auto reloaded = stage->GetSurfaces().Load("thumbs/slot1.png");
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, cached);
    EXPECT_EQ(std::uint32_t(reloaded->GetPixel({0, 0})) & 0xFFFFFF, 0x0000FFu);
}

} // namespace
} // namespace velmora
