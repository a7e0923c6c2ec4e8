// An engine with a software-rendered screen, the tween manager and the layer tags, driven with a clock the test
// sets, the mouse set by the test, and the log captured line by line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "display/LayerTags.h"
#include "display/Stage.h"
#include "display/TweenManager.h"
#include "display/VelmoraLayer.h"
#include "file/CharCode.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "render/software/GdiRenderer.h"
#include "script/EngineServices.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "script/VelmoraParser.h"
#include "support/EngineCapture.h"
#include "support/HeadlessScreen.h"

namespace velmora::test {

// The display part of the frame step: tweens first, then the layer tree with its input.
class CTestDisplay : public IDisplayService {
public:
    // Holds references to the fixture's tween manager and stage, so both must outlive it; the
    // fixture declares them before `display`, so they are destroyed after it.
    CTestDisplay(CTweenManager& tweens, CStage& stage) : m_tweens(tweens), m_stage(stage) {}
    // Tick receives the engine's step time, which the fixture sets through Step, so tweens move
    // only when a test advances `now`.
    void AdvanceTweens(std::uint32_t now) override { m_tweens.Tick(now); }
    void Update(std::uint32_t) override { m_stage.Update(); }
    // Reset drops every tween but leaves the stage and its layers as they are.
    void Reset() override { m_tweens.Clear(); }
    // This fixture has no transitions, so the engine never sees one running, and the transition
    // calls below do nothing.
    bool IsTransitionRunning() override { return false; }
    void EndTransition() override {}
    void StartResetTransition(std::uint32_t) override {}
    void ShowAvoidScreen(const std::string&, bool) override {}
    void SetLayersVisible(const std::vector<std::string>&, bool) override {}
    bool IsVideoPlaying(const std::string&) override { return false; }

private:
    CTweenManager& m_tweens;
    CStage& m_stage;
};

// Create and Save report failure by returning true, hence EXPECT_FALSE; on failure the test is
// marked failed but whatever bytes Save produced are still returned.
inline std::vector<std::uint8_t> EncodePng(int width, int height, int format, std::uint32_t fill) {
    CSurface surface;
    EXPECT_FALSE(surface.Create(width, height, format, false));
    surface.Fill(fill);
    std::vector<std::uint8_t> png;
    EXPECT_FALSE(CPng::Save(surface, png));
    return png;
}

class LayerTagTest : public ::testing::Test {
protected:
    // The stage reads images through a reader built from `files`, so the images are added first;
    // the renderer is initialised before the stage that draws with it, and the display is set on
    // the engine before the layer tags register.
    void SetUp() override {
        SetProcessCharCode(kCharCodeUtf8);
        // Four test images: 16x8 opaque, gray and colour-mask images, and a 4x4 image with alpha.
        files["bg.png"] = EncodePng(16, 8, kFormatOpaque, 0xFF102030);
        files["gray.png"] = EncodePng(16, 8, kFormatGray, 0x80);
        files["colourmask.png"] = EncodePng(16, 8, kFormatOpaque, 0xFFFFFFFF);
        files["small.png"] = EncodePng(4, 4, kFormatAlpha, 0x80FF0000);
        renderer = std::make_shared<CGdiRenderer>();
        // Init returns true on failure; the renderer draws into the headless 64x48 window.
        ASSERT_FALSE(renderer->Init(&headless.Window()));
        stage = std::make_unique<CStage>(renderer, true, CStageSettings{}, MemoryFileReader(files), &tweens);
        engine = std::make_unique<CVelmora>();
        RegisterEngineTags(*engine);
        // Log lines are appended to `lines`, which Logged searches.
        CaptureLog(*engine, lines, 1);
        display = std::make_unique<CTestDisplay>(tweens, *stage);
        engine->SetDisplay(display.get());
        tags = std::make_unique<CLayerTags>(engine->TagContext(), *stage, tweens);
        tags->Register();
        // The lambda reads the fixture's `now`, so tag animations see the time Step set; it
        // captures `this`, which is one reason TearDown destroys the tags first.
        tags->SetAnimationClock([this] { return now; });
        // A tag that records the blocks event handlers hand to it.
        engine->Tags().Add("probe",
                           [this](const CScriptBlock& block, bool) { probes.push_back(block.GetParam("id")); });
    }

    // The layer tags were built on the engine's tag context, so they are released before the
    // engine.
    void TearDown() override {
        tags.reset();
        engine.reset();
    }

    // Runs the script text from its start for one frame at `now`.
    void Run(const std::string& text) {
        // The static counter gives every Run a new name (s1.iet, s2.iet, ...) for the life of the
        // process, so Store never meets a name it already holds, even across tests.
        static int count = 0;
        const std::string name = "s" + std::to_string(++count) + ".iet";
        engine->Scripts().Store(name, std::make_shared<CParsedScript>(CVelmoraParser::ParseText(text, kCharCodeUtf8)));
        // Jump returns true on failure, which ends the test before a step runs a script that was
        // never entered.
        ASSERT_FALSE(engine->Jump(name, ""));
        Step(now);
    }

    // `now` is set before the engine steps so that the animation clock and the engine's frame see
    // the same time.
    void Step(std::uint32_t time) {
        now = time;
        engine->Step(now);
    }

    // Gives null when the path is missing or names a node that is not a CVelmoraLayer.
    std::shared_ptr<CVelmoraLayer> Node(const std::string& path) const {
        return std::dynamic_pointer_cast<CVelmoraLayer>(stage->GetRoot()->GetChild(path));
    }

    // True if any captured line contains `part` anywhere, not only at its start.
    bool Logged(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }

    std::map<std::string, std::vector<std::uint8_t>> files;
    test::CHeadlessScreen headless{64, 48};
    std::shared_ptr<CGdiRenderer> renderer;
    CTweenManager tweens;
    std::unique_ptr<CStage> stage;
    std::unique_ptr<CVelmora> engine;
    std::unique_ptr<CTestDisplay> display;
    std::unique_ptr<CLayerTags> tags;
    std::vector<std::string> lines;
    std::vector<std::string> probes;
    // Tests start at 1000 ms; Run steps at whatever `now` holds.
    std::uint32_t now = 1000;
};

} // namespace velmora::test
