// The screen: layout arithmetic, side bars, frame composition, transitions and flip.
#include <gtest/gtest.h>

#include <map>

#include "display/ImageLayer.h"
#include "display/LayerInput.h"
#include "display/Stage.h"
#include "display/VelmoraLayer.h"
#include "file/DynamicVariables.h"
#include "render/Png.h"
#include "render/RecordingRenderer.h"

using namespace velmora;
using namespace velmora::test;

// Each row is one window. For 1600x900 with an 800x600 logical screen and no cut, scale =
// min(1600/800, 900/600) = 1.5, so the picture is 1200 wide. offsetX is (1600 - 1200) / 2 = 200,
// each bar is 200x900 and the second bar starts at 200 + 1200 = 1400. With cut the rows take the
// larger ratio instead (2 here), so the picture overflows the window and no bars show.
TEST(StageLayout, FitsTheLogicalScreenIntoTheWindow) {
    // Per row: window size, logical size and cut flag, then the expected scale, offsets, whether
    // bars show, their size, the second bar's position and the input scale, which is 1 / scale in
    // every row.
    const struct {
        int W, H, w, h;
        bool cut;
        float scale, ox, oy;
        bool sides;
        int sideW, sideH;
        float secondX, secondY, inputScale;
    } cases[] = {
        {800, 600, 800, 600, false, 1, 0, 0, false, 0, 0, 0, 0, 1},
        {1600, 900, 800, 600, false, 1.5f, 200, 0, true, 200, 900, 1400, 0, 600.0f / 900},
        // Centred like the letterbox: (900 - 600 * 2) / 2.
        {1600, 900, 800, 600, true, 2, 0, -150, false, 0, 0, 0, 0, 800.0f / 1600},
        {800, 1000, 800, 600, false, 1, 0, 200, true, 800, 200, 0, 800, 1},
        {1600, 1200, 800, 600, false, 2, 0, 0, false, 0, 0, 0, 0, 600.0f / 1200},
        {1000, 600, 800, 600, false, 1, 100, 0, true, 100, 600, 900, 0, 1},
        {1001, 600, 800, 600, false, 1, 100.5f, 0, true, 101, 600, 900, 0, 1},
        {640, 600, 800, 600, true, 1, -80, 0, false, 0, 0, 0, 0, 1},
    };
    // The tall 800x1000 row puts the bars above and below, the second at y = 200 + 600 = 800. The
    // odd width 1001 gives offset 100.5, and that row expects a bar width of 101 with the second
    // bar at x 900.
    for (const auto& c : cases) {
        const CStageLayout layout = CStageLayout::Compute(c.W, c.H, c.w, c.h, c.cut);
        // Labels each failure with its row, since all rows share one test.
        const std::string what = std::to_string(c.W) + "x" + std::to_string(c.H) + (c.cut ? " cut" : "");
        EXPECT_FLOAT_EQ(layout.scale, c.scale) << what;
        EXPECT_FLOAT_EQ(layout.offsetX, c.ox) << what;
        EXPECT_FLOAT_EQ(layout.offsetY, c.oy) << what;
        EXPECT_EQ(layout.sidesShown, c.sides) << what;
        EXPECT_EQ(layout.sideWidth, c.sideW) << what;
        EXPECT_EQ(layout.sideHeight, c.sideH) << what;
        EXPECT_FLOAT_EQ(layout.secondSidePosition.x, c.secondX) << what;
        EXPECT_FLOAT_EQ(layout.secondSidePosition.y, c.secondY) << what;
        EXPECT_FLOAT_EQ(layout.inputScale, c.inputScale) << what;
        // The logical corner (0, 0) lands on the offset, the far corner on offset + size * scale.
        EXPECT_FLOAT_EQ(layout.screenMatrix.Map({0, 0}).x, c.ox) << what;
        // For 1600x900: 200 + 800 * 1.5 = 1400, where the second bar begins.
        EXPECT_FLOAT_EQ(layout.screenMatrix.Map({float(c.w), 0}).x, c.ox + c.w * c.scale) << what;
    }
}

// The matrix must equal the default one exactly, and the input offset must be exactly zero.
TEST(StageLayout, ExactWindowSizeAppliesNoTransform) {
    const CStageLayout layout = CStageLayout::Compute(800, 600, 800, 600, false);
    EXPECT_EQ(layout.screenMatrix, CMatrix2D());
    EXPECT_EQ(layout.inputOffset, (TPoint<float>{0, 0}));
}

namespace {
// Only the logical size is set; all other settings keep their defaults.
CStageSettings Logical(int width, int height) {
    CStageSettings settings;
    settings.width = width;
    settings.height = height;
    return settings;
}

// Stage on a renderer that logs each call as text, with files served to the stage from memory. The
// stage is declared last, so it is destroyed first and its reader callback, which captures this,
// never sees a destroyed files map.
struct CStageFixture {
    std::shared_ptr<CRecordingRenderer> renderer;
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::unique_ptr<CStage> stage;

    // The default 800x600 window on an 800x600 logical screen needs no scaling and shows no bars.
    explicit CStageFixture(int windowWidth = 800, int windowHeight = 600, CStageSettings settings = Logical(800, 600))
        : renderer(std::make_shared<CRecordingRenderer>(windowWidth, windowHeight)) {
        Make(settings);
    }
    // Replaces any earlier stage, so a test can fill files and rebuild. The reader returns true
    // for an absent name and false after copying the bytes, the false-on-success convention that
    // Create and Save also follow here.
    void Make(const CStageSettings& settings) {
        stage = std::make_unique<CStage>(renderer, true, settings, [this](const std::string& name, CMemory& out) {
            const auto found = files.find(name);
            if (found == files.end())
                return true;
            out = CMemory::FromBytes(found->second.data(), found->second.size());
            return false;
        });
        // These tests read the drawing order of each frame, also of frames that show nothing new.
        stage->SetAlwaysCompose(true);
    }
    // The surface is named by the path, so the log shows draw <path>; a dotted path places the
    // node deeper in the tree.
    std::shared_ptr<CVelmoraLayer> AddLayer(const std::string& path) {
        auto node = std::make_shared<CVelmoraLayer>(renderer, nullptr, std::make_shared<CImageLayer>(renderer));
        node->SetSurface(std::make_shared<CSurface>());
        ASSERT_NO_FATAL(node->GetSurface()->Create(10, 10, kFormatAlpha, false));
        renderer->Name(node->GetSurface(), path);
        stage->GetRoot()->SetChild(path, node);
        return node;
    }
    // ASSERT_FALSE needs a void function and AddLayer returns a value; a failure returns from this
    // helper only.
    static void ASSERT_NO_FATAL(bool failed) { ASSERT_FALSE(failed); }
    // Clears the log first, so the result holds only this frame's calls, or none when the frame is
    // skipped.
    std::vector<std::string> Frame() {
        renderer->log.clear();
        stage->DrawFrame();
        return renderer->log;
    }
};
} // namespace

TEST(Stage, WindowOfLogicalSizeHidesTheSideLayers) {
    CStageFixture fixture(800, 600);
    EXPECT_EQ(fixture.stage->GetSideLayer(0)->GetVisible(), 0);
    EXPECT_EQ(fixture.stage->GetSideLayer(1)->GetVisible(), 0);
    EXPECT_EQ(fixture.stage->GetLayout().screenMatrix, CMatrix2D());
}

// The surface appears only on the first BeginTransition, at the 800x600 logical size rather than
// the 1600x900 window. A later transition after Flip hands out the same object.
TEST(Stage, TransitionSurfaceIsMadeAtTheLogicalSizeByTheFirstTransition) {
    CStageFixture fixture(1600, 900);
    EXPECT_EQ(fixture.stage->GetTransitionSurface(), nullptr);
    fixture.stage->BeginTransition(kTransitionCrossFade);
    const std::shared_ptr<ISurface> surface = fixture.stage->GetTransitionSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetWidth(), 800);
    EXPECT_EQ(surface->GetHeight(), 600);
    EXPECT_EQ(surface->GetFormat(), kFormatOpaque);
    fixture.stage->Flip();
    fixture.stage->BeginTransition(kTransitionCrossFade);
    EXPECT_EQ(fixture.stage->GetTransitionSurface(), surface);
}

// Each pixel of the 3x2 picture carries y * 16 + x in its low byte, so the tiled bar shows which
// source pixel landed where.
TEST(Stage, WideWindowGetsSideBarsTiledWithTheSidePicture) {
    // Built with empty settings only so the fixture exists; Make rebuilds once side.png is in
    // files.
    CStageFixture fixture(1600, 900, {});
    CSurface picture;
    ASSERT_FALSE(picture.Create(3, 2, kFormatOpaque, false));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            reinterpret_cast<std::uint32_t*>(picture.GetLine(y))[x] = 0xFF000000u | std::uint32_t(y * 16 + x);
    ASSERT_FALSE(CPng::Save(picture, fixture.files["side.png"]));
    CStageSettings settings = Logical(800, 600);
    settings.sidePicture = "side.png";
    fixture.Make(settings);
    const auto& side = fixture.stage->GetSideSurface();
    ASSERT_EQ(side->GetWidth(), 200);
    ASSERT_EQ(side->GetHeight(), 900);
    EXPECT_EQ(side->GetPixel({0, 0}) & 0xFF, 0);
    // (4, 3) takes source column 4 % 3 = 1 and row 3 % 2 = 1, giving 16 + 1.
    EXPECT_EQ(side->GetPixel({4, 3}) & 0xFF, 16 + 1);
    EXPECT_EQ(side->GetPixel({199, 899}) & 0xFF, 16 + 199 % 3); // row 899 repeats picture row 1
    EXPECT_EQ(fixture.stage->GetSideLayer(1)->GetLeft(), 1400);
    EXPECT_EQ(fixture.stage->GetSideLayer(1)->GetVisible(), 1);
    // Resizing to the logical size hides them again.
    fixture.renderer->Resize(800, 600);
    // OnResize follows the renderer's resize; with no space left over, the bars are hidden.
    fixture.stage->OnResize();
    EXPECT_EQ(fixture.stage->GetSideLayer(0)->GetVisible(), 0);
}

// Layers go onto the edit page and Flip shows them. The first two frames clear; later ones do not
// while the tree draws something. After bg is removed and flipped, the frame clears and draws
// nothing.
TEST(Stage, ClearsOnlyTheFirstTwoFramesAndWhenTheTreeIsEmpty) {
    CStageFixture fixture;
    fixture.AddLayer("bg");
    fixture.stage->Flip();
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "clear", "draw bg", "end"}));
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "clear", "draw bg", "end"}));
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "draw bg", "end"}));
    fixture.stage->GetRoot()->SetChild("bg", nullptr);
    fixture.stage->Flip();
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "clear", "end"}));
}

// With always-compose off, an unchanged scene makes no renderer calls at all. Moving bg causes one
// redraw without a clear.
TEST(Stage, UnchangedSceneIsNotComposedAgain) {
    CStageFixture fixture;
    fixture.stage->SetAlwaysCompose(false);
    const auto bg = fixture.AddLayer("bg");
    fixture.stage->Flip();
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "clear", "draw bg", "end"}));
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "clear", "draw bg", "end"}));
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{}));
    bg->SetLeft(5);
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "draw bg", "end"}));
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{}));
    // A new overlay changes nothing in the tree but is drawn too.
    auto overlay = std::make_shared<CImageLayer>(fixture.renderer);
    overlay->SetSurface(std::make_shared<CSurface>());
    fixture.renderer->Name(overlay->GetSurface(), "overlay");
    // This frame runs before the overlay is set, so the next non-empty frame comes from the
    // overlay alone.
    fixture.Frame();
    fixture.stage->GetOverlays()[1] = overlay;
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "draw bg", "draw overlay", "end"}));
    // Invalidate forces one more composition of an unchanged scene.
    fixture.stage->Invalidate();
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "draw bg", "draw overlay", "end"}));
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{}));
}

// Above the tree come overlays, then message layers, then the top object. The message layer stored
// with true does not appear in this log.
TEST(Stage, OverlaysMessageLayersAndTopObjectDrawAboveTheTree) {
    CStageFixture fixture;
    fixture.AddLayer("bg");
    fixture.stage->Flip();
    auto make = [&](const std::string& name) {
        auto layer = std::make_shared<CImageLayer>(fixture.renderer);
        layer->SetSurface(std::make_shared<CSurface>());
        fixture.renderer->Name(layer->GetSurface(), name);
        return layer;
    };
    fixture.stage->GetOverlays()[1] = make("overlay");
    fixture.stage->GetMessageLayers()[""] = {make("message"), false};
    fixture.stage->GetMessageLayers()["intree"] = {make("in tree"), true};
    fixture.stage->SetTopObject(make("top"));
    fixture.Frame();
    fixture.Frame(); // past the two initial clears
    const auto log = fixture.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "draw bg", "draw overlay", "draw message", "draw top", "end"}));
}

// The first frame draws the shown bg, renders the edit page into the transition surface, then
// draws that surface on the window. Later frames reuse the surface until the edit page changes.
// After Flip both layers are drawn directly.
TEST(Stage, CrossFadeDrawsOldPictureAndRendersTheNewOneOnlyWhenChanged) {
    CStageFixture fixture;
    fixture.AddLayer("bg");
    fixture.stage->Flip();
    fixture.Frame();
    fixture.Frame();
    fixture.AddLayer("fg");
    fixture.stage->BeginTransition(kTransitionCrossFade);
    fixture.renderer->Name(fixture.stage->GetTransitionSurface(), "transition");
    const std::string transition = "draw transition";
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "draw bg", "target surface", "draw bg", "draw fg",
                                                         "target window", transition, "end"}));
    // Nothing changed on the edit page: the transition surface is reused.
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "draw bg", transition, "end"}));
    // Changes fg on the edit page, the page the transition surface is rendered from.
    fixture.stage->GetRoot()->GetChild("fg")->GetEditObject()->SetLeft(3);
    EXPECT_EQ(fixture.Frame().size(), 8u);
    fixture.stage->Flip();
    EXPECT_EQ(fixture.stage->GetTransitionState(), kTransitionNone);
    EXPECT_EQ(fixture.Frame(), (std::vector<std::string>{"begin", "draw bg", "draw fg", "end"}));
}

// Flip removes the rule mask and resets vague to -1 and step to 0.
TEST(Stage, RuleTransitionMasksTheTransitionLayerUntilFlip) {
    CStageFixture fixture;
    auto rule = std::make_shared<CSurface>();
    ASSERT_FALSE(rule->Create(800, 600, kFormatGray, false));
    fixture.stage->BeginTransition(kTransitionRule, rule, 64, 10);
    fixture.Frame();
    const auto& layer = fixture.stage->GetTransitionLayer();
    EXPECT_EQ(layer->GetMask(), rule);
    int vague, step;
    layer->GetMaskTransition(vague, step);
    EXPECT_EQ(vague, 64);
    EXPECT_EQ(step, 10);
    fixture.stage->Flip();
    EXPECT_FALSE(layer->GetMask());
    layer->GetMaskTransition(vague, step);
    EXPECT_EQ(vague, -1);
    EXPECT_EQ(step, 0);
}

// The mouse always sits at (5, 5), inside the 10x10 button, with every button held, pressed and
// clicked. A running cross-fade keeps the click from the handler; after Flip it arrives once.
TEST(Stage, DuringACrossFadeMouseEventsReachNoLayer) {
    struct CClickInput : ILayerInput {
        TPoint<float> GetMousePoint() const override { return {5, 5}; }
        bool IsHeld(int) const override { return true; }
        bool IsPressed(int) const override { return true; }
        bool IsClicked(int) const override { return true; }
    };
    // The input is global, so it is reset at the end; EXPECT failures do not return early, and the
    // reset still runs.
    SetLayerInput(std::make_shared<CClickInput>());
    CStageFixture fixture;
    auto node = fixture.AddLayer("button");
    int clicks = 0;
    node->SetEventHandler(kEventClick, [&] { ++clicks; });
    fixture.stage->Flip();
    fixture.stage->BeginTransition(kTransitionCrossFade);
    fixture.stage->Update();
    EXPECT_EQ(clicks, 0);
    fixture.stage->Flip();
    fixture.stage->Update();
    EXPECT_EQ(clicks, 1);
    SetLayerInput(nullptr);
}

// Removal also reports ui and ui.menu, which adding ui.menu.ok created; each node is listed before
// its children. Removing the absent path again reports nothing.
TEST(Stage, RemoveLayerReportsTheNodeAndAllDescendants) {
    CStageFixture fixture;
    fixture.AddLayer("ui.menu.ok");
    fixture.AddLayer("ui.title");
    std::vector<std::string> removed;
    fixture.stage->RemoveLayer("ui", removed);
    EXPECT_EQ(removed, (std::vector<std::string>{"ui", "ui.menu", "ui.menu.ok", "ui.title"}));
    EXPECT_FALSE(fixture.stage->GetRoot()->GetChild("ui"));
    removed.clear();
    fixture.stage->RemoveLayer("ui", removed);
    EXPECT_TRUE(removed.empty());
}

// ForceSoftwareRender is set as a string and not taken, so only the second argument turns
// forceSoftware on.
TEST(Stage, SettingsComeFromTheIniKeys) {
    CDynamicVariables variables;
    variables.SetInt("ini.Width", 1280);
    variables.SetInt("ini.Height", 720);
    variables.SetBool("ini.SideCut", true);
    variables.SetInt("ini.SurfaceCacheSize", 4096);
    variables.SetString("ini.SidePicture", "bar.png");
    variables.SetString("ini.ForceSoftwareRender", "yes"); // wrong type: ignored
    const CStageSettings settings = CStageSettings::FromVariables(variables, false);
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_TRUE(settings.sideCut);
    EXPECT_EQ(settings.surfaceCacheSize, 4096u);
    EXPECT_EQ(settings.sidePicture, "bar.png");
    EXPECT_FALSE(settings.forceSoftware);
    EXPECT_TRUE(CStageSettings::FromVariables(variables, true).forceSoftware);
}

// box.a sits at 0 and box.b at 30, both 10 wide. The intermediate surface spans both: 0 to 30 + 10
// = 40 wide and 10 high, and box draws its children into it before the window target returns.
TEST(Stage, IntermediateContainerDrawsItsChildrenIntoItsOwnSurfaceFirst) {
    CStageFixture fixture;
    fixture.AddLayer("box.a");
    fixture.AddLayer("box.b");
    fixture.stage->GetRoot()->GetChild("box.b")->SetLeft(30);
    fixture.stage->GetRoot()->GetChild("box")->EnableIntermediate(true);
    fixture.stage->Flip();
    // These two frames pass the initial clears.
    fixture.Frame();
    fixture.Frame();
    const auto log = fixture.Frame();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[1], "target surface");
    EXPECT_EQ(log[2], "draw box.a");
    EXPECT_EQ(log[3], "draw box.b");
    EXPECT_EQ(log[4], "target window");
    const auto surface = fixture.stage->GetRoot()->GetChild("box")->GetSurface();
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->GetWidth(), 40); // from a's left edge to b's right edge
    EXPECT_EQ(surface->GetHeight(), 10);
}
