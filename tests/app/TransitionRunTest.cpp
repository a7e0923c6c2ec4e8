// A small game run headless on the fixed clock: a cross-fade between two colour scenes, then a wipe through a rule
// image the test writes; the screenshot of a chosen frame is compared with the blend formulas. Also the engine's
// answers to get_font and the thumbnail of savess.
#include "app/EngineAssembly.h"
#include "app/EngineDisplay.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "render/software/RuleMask.h"
#include "script/Velmora.h"
#include "script/VelmoraParser.h"
#include "support/HeadlessScreen.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "text/InstalledFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kVague = 64;

// The fixed clock of a headless run: frame k runs at 1 + k·1000/60 ms.
std::uint32_t FrameTime(int frame) {
    return static_cast<std::uint32_t>(1 + frame * 1000 / 60);
}

// The rule: a 16 x 8 tile whose value grows to the right (16 per column) and by one per row; the screen repeats it.
std::uint8_t RuleValue(int x, int y) {
    return static_cast<std::uint8_t>((x % 16) * 16 + y % 8);
}

std::string RulePng() {
    CSurface rule;
    EXPECT_FALSE(rule.Create(16, 8, kFormatGray, false));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            rule.GetLine(y)[x] = RuleValue(x, y);
    std::vector<std::uint8_t> png;
    EXPECT_FALSE(CPng::Save(rule, png));
    return std::string(png.begin(), png.end());
}

// Red is shown; the script cross-fades to blue over a second without input, then wipes to green through the rule.
// The first trans runs in frame 0, its tween starts in frame 1; the wipe starts when the fade ends.
constexpr const char* kScript = "[lyc id=bg width=64 height=48 color=ff0000]\n[flip]\n"
                                "[lyc id=bg width=64 height=48 color=0000ff]\n[trans type=1 time=1000 input=0]\n"
                                "[lyc id=bg width=64 height=48 color=00ff00]\n"
                                "[trans type=2 time=1000 rule=rule.png vague=64 input=0]\n[wait time=100000]\n";

struct CRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const CRgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CRgb& c) {
    return out << c.r << "," << c.g << "," << c.b;
}

class TransitionRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("system.ini", "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\n");
        dir.Write("main.iet", kScript);
        dir.Write("rule.png", RulePng());
    }

    // Runs `frames` frames and decodes the screenshot of the last one.
    void RunFrames(int frames, CSurface& outFrame) {
        const auto shot = dir / ("shot" + std::to_string(frames) + ".png");
        ASSERT_EQ(RunVelmora({dir.Path().string(), "-headless", "-clock", "fixed", "-frames", std::to_string(frames),
                              "-screenshot", shot.string()}),
                  0);
        const std::string bytes = ScratchDir::Read(shot);
        CPng png;
        ASSERT_FALSE(png.Load(outFrame, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        ASSERT_EQ(outFrame.GetWidth(), kWidth);
        ASSERT_EQ(outFrame.GetHeight(), kHeight);
    }

    static CRgb At(CSurface& frame, int x, int y) {
        const std::uint8_t* p = frame.GetLine(y) + std::size_t(x) * std::size_t(frame.GetBytesPerPixel());
        return {p[2], p[1], p[0]};
    }

    ScratchDir dir;
};

TEST_F(TransitionRun, CrossFadeFrameFollowsTheFadeFormula) {
    // Frame 25 draws the fade at alpha (t25 − t1) / 1000 over red; the transition surface is opaque, so each byte
    // is d + (h·(s − d) >> 8) with h = floor(alpha·255 + 0.5).
    const int frame = 25;
    const float alpha = static_cast<float>(double(FrameTime(frame) - FrameTime(1)) / 1000.0);
    const int h = static_cast<int>(std::floor(alpha * 255.0f + 0.5f));
    ASSERT_GT(h, 0);
    ASSERT_LT(h, 255);
    const CRgb expected{255 + ((h * (0 - 255)) >> 8), 0, (h * 255) >> 8};
    CSurface shot;
    RunFrames(frame + 1, shot);
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 20}, {63, 47}})
        EXPECT_EQ(At(shot, x, y), expected) << x << "," << y;
}

TEST_F(TransitionRun, RuleWipeFrameFollowsTheRuleMask) {
    // The fade ends on the first frame at or after t1 + 1000, which starts the wipe; its tween starts a frame later.
    int fadeEnd = 1;
    while (FrameTime(fadeEnd) < FrameTime(1) + 1000)
        ++fadeEnd;
    const std::uint32_t wipeStart = FrameTime(fadeEnd + 1);
    const int frame = fadeEnd + 31;
    const double elapsed = double(FrameTime(frame) - wipeStart);
    const int step = static_cast<int>(-kVague + (255.0 + 2 * kVague) * elapsed / 1000.0);

    CSurface shot;
    RunFrames(frame + 1, shot);
    int full = 0, partial = 0, none = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Coverage of the rule, then the layer's alpha through the mask (sa·(m + 1) >> 8 with sa 255), blended
            // over blue: d + (a·(s − d) >> 8) for each byte of an alpha source, none where a is 0.
            const int coverage = RuleMaskValue(RuleValue(x, y), step, kVague);
            const int a = (255 * (coverage + 1)) >> 8;
            const CRgb expected = a == 0 ? CRgb{0, 0, 255} : CRgb{0, (a * 255) >> 8, 255 + ((a * (0 - 255)) >> 8)};
            ASSERT_EQ(At(shot, x, y), expected) << x << "," << y << " step " << step;
            (coverage == 255 ? full : coverage == 0 ? none : partial) += 1;
        }
    }
    // The frame shows all three parts of the wipe: done, in the soft edge, not yet reached.
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0);
    EXPECT_GT(none, 0);
}

TEST_F(TransitionRun, TheWipeEndsOnTheNewScene) {
    CSurface shot;
    RunFrames(140, shot);
    for (const auto& [x, y] : {std::pair{0, 0}, {40, 30}, {63, 47}})
        EXPECT_EQ(At(shot, x, y), (CRgb{0, 255, 0})) << x << "," << y;
}

// The engine with its display service, driven frame by frame on the fixed clock.
class EngineScreen : public ::testing::Test {
protected:
    void SetUp() override {
        SetProcessCharCode(kCharCodeUtf8);
        CDynamicVariables::Instance().SetString("SaveDataPath", dir.Path().string());
        CAssemblyOptions options;
        options.stage.width = 1280;
        options.stage.height = 720;
        assembly = CEngineAssembly::Create(screen.Platform(), screen.Window(), nullptr, options);
        ASSERT_NE(assembly, nullptr);
    }
    void TearDown() override {
        assembly.reset();
        CDynamicVariables::Instance().SetString("SaveDataPath", "");
    }

    void Run(const std::string& text) {
        CVelmora& engine = assembly->Engine();
        engine.Scripts().Store("t.iet",
                               std::make_shared<CParsedScript>(CVelmoraParser::ParseText(text, kCharCodeUtf8)));
        ASSERT_FALSE(engine.Jump("t.iet", ""));
        for (int frame = 0; frame < 3; ++frame) {
            engine.Step(FrameTime(frame));
            assembly->Display().Draw();
        }
    }

    ScratchDir dir;
    test::CHeadlessScreen screen{1280, 720};
    std::unique_ptr<CEngineAssembly> assembly;
};

TEST_F(EngineScreen, SavessShrinksA1280By720FrameToAThumbnail) {
    Run("[lyc id=bg width=1280 height=720 color=336699][flip][wait time=10][takess]"
        "[savess width=160 height=90 file=thumb][stop]");
    const std::string bytes = ScratchDir::Read(dir / "thumb.png");
    CSurface thumb;
    CPng png;
    ASSERT_FALSE(png.Load(thumb, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    EXPECT_EQ(thumb.GetWidth(), 160);
    EXPECT_EQ(thumb.GetHeight(), 90);
    EXPECT_EQ(std::uint32_t(thumb.GetPixel({80, 45})) & 0xFFFFFF, 0x336699u);
}

TEST_F(EngineScreen, GetFontListsTheInstalledJapaneseFaces) {
    if (!InstalledFamilies().contains("IPAGothic"))
        GTEST_SKIP() << "no IPA fonts installed";
    Run("[var name=all system=get_font][var name=mono system=get_font monospace=1][var name=tate system=get_font "
        "vertical=1][stop]");
    const CVelmoraVariables& v = assembly->Engine().Variables();
    struct CCase {
        const char* name;
        bool monospace;
        bool vertical;
    };
    for (const CCase& c : {CCase{"all", false, false}, CCase{"mono", true, false}, CCase{"tate", false, true}}) {
        const std::vector<std::string> faces = ListFontFaces(c.monospace, c.vertical, kCharCodeUtf8);
        ASSERT_EQ(v.GetInteger(std::string(c.name) + ".size"), static_cast<std::int32_t>(faces.size())) << c.name;
        for (std::size_t i = 0; i < faces.size(); ++i)
            EXPECT_EQ(v.GetString(std::string(c.name) + "." + std::to_string(i)), faces[i]) << c.name;
    }
    EXPECT_GT(v.GetInteger("all.size"), v.GetInteger("mono.size"));
    EXPECT_GT(v.GetInteger("mono.size"), 0);
}

} // namespace
} // namespace velmora::test
