// The software renderer end to end on small frames, drawing image layers: placement, clear-pending, colour key,
// masks, rule masks, colour effects, cached copies, capture and presentation.
#include "display/ImageLayer.h"
#include "render/software/BlendLoops.h"
#include "render/software/DrawnImage.h"
#include "render/software/GdiRenderer.h"
#include "support/HeadlessScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace velmora {
namespace {

// Fill takes a 32-bit value, and GetPixel returns alpha in the top byte, as 0xAARRGGBB.
std::shared_ptr<CSurface> MakeSurface(int w, int h, int format, std::uint32_t fill) {
    auto s = std::make_shared<CSurface>();
    EXPECT_FALSE(s->Create(w, h, format, false));
    s->Fill(fill);
    return s;
}

// The low byte goes first, so 0xAARRGGBB is stored as B, G, R, A, the surface byte order.
void SetPixel(ISurface& s, int x, int y, std::uint32_t value) {
    std::uint8_t* p = s.GetLine(y) + x * 4;
    for (int k = 0; k < 4; ++k)
        p[k] = std::uint8_t(value >> (8 * k));
}

std::uint32_t PixelAt(ISurface& s, int x, int y) {
    return std::uint32_t(s.GetPixel({x, y}));
}

// An image layer with a view of what the software renderer keeps of it.
class CTestImage : public CImageLayer {
public:
    using CImageLayer::CImageLayer;
    // The draw cache is a CDrawnImage only once the software renderer has drawn the layer. Before
    // that the static empty one is returned, so the accessors give defaults instead of failing.
    const CDrawnImage& Drawn() const {
        static const CDrawnImage kNone;
        const auto* drawn = dynamic_cast<const CDrawnImage*>(GetDrawCache());
        return drawn ? *drawn : kNone;
    }
    std::shared_ptr<ISurface> GetRenderCopy() const { return Drawn().GetRenderCopy(); }
    TRect<int> GetBounds() const { return Drawn().GetBounds(); }
    bool IsCut() const { return Drawn().IsCut(); }
    std::shared_ptr<ISurface> GetDerivedMask() const { return Drawn().GetDerivedMask(); }
};

class SoftwareRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = std::make_shared<CGdiRenderer>();
        // Init returns false on success. The frame buffer takes the 16 by 8 client area of the
        // headless window.
        ASSERT_FALSE(renderer->Init(&screen.Window()));
    }
    std::shared_ptr<CTestImage> Layer(const std::shared_ptr<ISurface>& surface) {
        auto layer = std::make_shared<CTestImage>(renderer);
        layer->SetSurface(surface);
        return layer;
    }
    // An identity matrix and opacity 1 leave the layer's own settings alone to decide the result.
    void Draw(const std::shared_ptr<CTestImage>& layer) { layer->Draw(CMatrix2D::Identity(), 1.0f); }

    test::CHeadlessScreen screen{16, 8};
    std::shared_ptr<CGdiRenderer> renderer;
};

TEST_F(SoftwareRenderer, FrameBufferTakesClientSize) {
    EXPECT_EQ(renderer->GetWidth(), 16);
    EXPECT_EQ(renderer->GetHeight(), 8);
    EXPECT_EQ(renderer->GetFormat(), kFormatOpaque);
    // With no other target set, the renderer itself, its frame buffer, is the render target.
    EXPECT_EQ(renderer->GetRenderTarget().get(), static_cast<ISurface*>(renderer.get()));
}

TEST(SoftwareRendererInit, EmptyClientAreaOrNoWindowFails) {
    test::CHeadlessScreen screen(16, 8);
    CPlatformEvent shrunk;
    shrunk.type = EventType::SizeChanged;
    shrunk.width = 0;
    shrunk.height = 10;
    // A SizeChanged event to width 0 before Init leaves an empty client area, and Init then fails.
    // A null window fails too.
    screen.Window().Inject(shrunk);
    EXPECT_TRUE(std::make_shared<CGdiRenderer>()->Init(&screen.Window()));
    EXPECT_TRUE(std::make_shared<CGdiRenderer>()->Init(nullptr));
}

TEST_F(SoftwareRenderer, FractionalPositionStartsAtNextPixel) {
    auto layer = Layer(MakeSurface(2, 1, kFormatOpaque, 0xFFFF0000));
    // Left 10.6 starts the image at pixel 11, so the two pixels land on 11 and 12. Pixels 10 and
    // 13 stay at the cleared 0.
    layer->SetLeft(10.6f);
    Draw(layer);
    EXPECT_EQ(layer->GetBounds().GetLeft(), 11);
    EXPECT_EQ(PixelAt(*renderer, 10, 0), 0u);
    EXPECT_EQ(PixelAt(*renderer, 11, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*renderer, 12, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*renderer, 13, 0), 0u);
}

TEST_F(SoftwareRenderer, TranslatedLayerBlendsStraightFromItsSurface) {
    auto surface = MakeSurface(3, 3, kFormatAlpha, 0x80FFFFFF);
    auto layer = Layer(surface);
    layer->SetLeft(2);
    Draw(layer);
    // A layer that is only translated draws straight from its own surface. Once a clip is set, a
    // separate 2-wide copy is made.
    EXPECT_EQ(layer->GetRenderCopy(), surface);
    layer->SetClip(TRect<float>(1, 1, 2, 2));
    Draw(layer);
    EXPECT_NE(layer->GetRenderCopy(), surface);
    EXPECT_EQ(layer->GetRenderCopy()->GetWidth(), 2);
}

TEST_F(SoftwareRenderer, HalfOpacityBlendsWithH128) {
    auto layer = Layer(MakeSurface(1, 1, kFormatOpaque, 0xFFFFFFFF));
    layer->SetAlpha(0.5f);
    Draw(layer);
    // 0 + (128 * 255 >> 8) = 127; the frame buffer's alpha byte is not written
    EXPECT_EQ(PixelAt(*renderer, 0, 0), 0x007F7F7Fu);
}

TEST_F(SoftwareRenderer, ClearPendingReplacesTargetThenLaterLayersBlend) {
    auto target = MakeSurface(4, 4, kFormatOpaque, 0x11223344);
    renderer->SetRenderTarget(target);
    renderer->SetClearPending(true);
    // While a clear is pending, the first draw replaces the whole target even in add mode with
    // half opacity. Pixels outside the layer become 0 and those inside take the source bytes
    // exactly, alpha 0 included.
    auto first = Layer(MakeSurface(2, 2, kFormatAlpha, 0x00406080)); // alpha 0, half opacity, add mode
    first->SetLeft(1);
    first->SetTop(1);
    first->SetAlpha(0.5f);
    first->SetLayerMode(kModeAdd);
    Draw(first);
    EXPECT_FALSE(renderer->GetClearPending());
    EXPECT_EQ(PixelAt(*target, 0, 0), 0u);
    EXPECT_EQ(PixelAt(*target, 3, 3), 0u);
    EXPECT_EQ(PixelAt(*target, 1, 1), 0x00406080u);
    EXPECT_EQ(PixelAt(*target, 2, 2), 0x00406080u);

    auto second = Layer(MakeSurface(1, 1, kFormatOpaque, 0xFF102030));
    second->SetLayerMode(kModeAdd);
    second->SetLeft(1);
    second->SetTop(1);
    Draw(second);
    // The second layer adds per channel: 0x40+0x10 = 0x50, 0x60+0x20 = 0x80, 0x80+0x30 = 0xB0. The
    // target's alpha byte stays 0.
    EXPECT_EQ(PixelAt(*target, 1, 1), 0x005080B0u);
    EXPECT_EQ(PixelAt(*renderer, 1, 1), 0u); // the frame buffer was not the target
}

TEST_F(SoftwareRenderer, ColorKeySkipsKeyPixelsAndIgnoresAlpha) {
    renderer->Fill(0x01020304);
    auto surface = MakeSurface(3, 1, kFormatAlpha, 0);
    SetPixel(*surface, 0, 0, 0xFF00FF00); // the key
    SetPixel(*surface, 1, 0, 0x00ABCDEF); // alpha 0, still copied
    SetPixel(*surface, 2, 0, 0x8000FF01);
    auto layer = Layer(surface);
    layer->SetLayerMode(kModeColorKey);
    // The key is compared on R, G, B only. 0xFF00FF00 matches and is skipped, while 0x8000FF01
    // differs in blue and is copied. Copied pixels keep the frame's alpha byte 0x01.
    layer->SetColorKey(0x00FF00);
    Draw(layer);
    EXPECT_EQ(PixelAt(*renderer, 0, 0), 0x01020304u);
    EXPECT_EQ(PixelAt(*renderer, 1, 0), 0x01ABCDEFu);
    EXPECT_EQ(PixelAt(*renderer, 2, 0), 0x0100FF01u);
}

std::shared_ptr<CSurface> Ramp(int values[], int count) {
    // A one-row gray surface that holds the given values as a mask.
    auto mask = MakeSurface(count, 1, kFormatGray, 0);
    for (int i = 0; i < count; ++i)
        mask->GetLine(0)[i] = std::uint8_t(values[i]);
    return mask;
}

TEST_F(SoftwareRenderer, MaskMakesOpaqueSurfaceBlendAsAlpha) {
    int values[] = {0, 128, 255};
    auto layer = Layer(MakeSurface(3, 1, kFormatOpaque, 0xFFFFFFFF));
    layer->SetMask(Ramp(values, 3));
    ASSERT_NE(layer->GetMask(), nullptr);
    Draw(layer);
    // alpha 255 (m + 1) >> 8 = 0, 128, 255; then 0 + (a * 255 >> 8)
    EXPECT_EQ(PixelAt(*renderer, 0, 0), 0u);
    EXPECT_EQ(PixelAt(*renderer, 1, 0), 0x007F7F7Fu);
    EXPECT_EQ(PixelAt(*renderer, 2, 0), 0x00FEFEFEu);
}

TEST_F(SoftwareRenderer, RuleMaskFollowsStep) {
    int values[] = {0, 100, 101, 255};
    auto layer = Layer(MakeSurface(4, 1, kFormatOpaque, 0xFFFFFFFF));
    layer->SetMask(Ramp(values, 4));
    // With vague 0, mask values up to the step of 100 draw fully and those above it draw nothing.
    // The derived mask holds 255 at value 100.
    layer->SetMaskTransition(0, 100); // vague 0: a hard threshold at the step
    Draw(layer);
    EXPECT_EQ(PixelAt(*renderer, 0, 0), 0x00FEFEFEu);
    EXPECT_EQ(PixelAt(*renderer, 1, 0), 0x00FEFEFEu);
    EXPECT_EQ(PixelAt(*renderer, 2, 0), 0u);
    EXPECT_EQ(PixelAt(*renderer, 3, 0), 0u);
    ASSERT_NE(layer->GetDerivedMask(), nullptr);
    EXPECT_EQ(layer->GetDerivedMask()->GetLine(0)[1], 255);

    // The frame is cleared so that the second draw, with the step at 255, is checked on its own.
    // Value 255 now draws too.
    renderer->Clear();
    layer->SetMaskTransition(0, 255);
    Draw(layer);
    EXPECT_EQ(PixelAt(*renderer, 3, 0), 0x00FEFEFEu);
}

TEST_F(SoftwareRenderer, ColourEffectsDrawLikeTheGpuRenderer) {
    auto layer = Layer(MakeSurface(1, 1, kFormatOpaque, 0xFF0000FF)); // blue
    layer->SetNegative(true);
    Draw(layer);
    // Only the low 24 bits are compared. Blue 0x0000FF inverts to 0xFFFF00.
    EXPECT_EQ(PixelAt(*renderer, 0, 0) & 0xFFFFFF, 0xFFFF00u);
    layer->SetNegative(false);
    layer->SetGrayscale(true);
    Draw(layer);
    // 0.114478 * 255 = 29.2 -> 29
    EXPECT_EQ(PixelAt(*renderer, 0, 0) & 0xFFFFFF, 0x1D1D1Du);
}

TEST_F(SoftwareRenderer, CutRotatedLayerRebuildsOnMoveUncutOneKeepsCopy) {
    auto layer = Layer(MakeSurface(4, 4, kFormatAlpha, 0xFF808080));
    // A rotated layer lying wholly inside the frame keeps its copy when it is only moved.
    layer->SetRotate(30);
    layer->SetLeft(8);
    layer->SetTop(1);
    Draw(layer);
    ASSERT_FALSE(layer->IsCut());
    const auto kept = layer->GetRenderCopy();
    layer->SetLeft(9);
    Draw(layer);
    EXPECT_EQ(layer->GetRenderCopy(), kept);

    // A move alone reuses the copy even past the edge; the copy is then clipped as it is drawn.
    layer->SetLeft(-1);
    Draw(layer);
    EXPECT_FALSE(layer->IsCut());
    EXPECT_EQ(layer->GetRenderCopy(), kept);

    // Built while past the edge, the copy is cut and rebuilt at every move.
    auto cut = Layer(MakeSurface(4, 4, kFormatAlpha, 0xFF808080));
    cut->SetRotate(30);
    cut->SetLeft(-1);
    Draw(cut);
    EXPECT_TRUE(cut->IsCut());
    const auto cutCopy = cut->GetRenderCopy();
    cut->SetLeft(-0.5f);
    Draw(cut);
    EXPECT_NE(cut->GetRenderCopy(), cutCopy);
}

TEST_F(SoftwareRenderer, LayerOutsideTargetDrawsNothing) {
    auto layer = Layer(MakeSurface(2, 2, kFormatOpaque, 0xFFFFFFFF));
    // Rotated 45 degrees and placed at x 100, the layer lies wholly outside the 16-wide frame. Its
    // copy is cut and no frame pixel changes.
    layer->SetRotate(45);
    layer->SetLeft(100);
    Draw(layer);
    EXPECT_TRUE(layer->IsCut());
    for (int y = 0; y < renderer->GetHeight(); ++y)
        for (int x = 0; x < renderer->GetWidth(); ++x)
            ASSERT_EQ(PixelAt(*renderer, x, y), 0u);
}

TEST_F(SoftwareRenderer, AlphaTargetGetsComputedAlpha) {
    auto target = MakeSurface(2, 1, kFormatAlpha, 0);
    renderer->SetRenderTarget(target);
    auto layer = Layer(MakeSurface(2, 1, kFormatOpaque, 0xFFC80000));
    layer->SetAlpha(128.0f / 255.0f);
    Draw(layer);
    // na = 128; x = 128 * 200 >> 8 = 100; 100 / (128 / 255) = 199
    EXPECT_EQ(PixelAt(*target, 0, 0), 0x80C70000u);
}

TEST_F(SoftwareRenderer, CaptureAndPresentCopyTheFrame) {
    renderer->Fill(0xFF123456);
    auto shot = std::make_shared<CSurface>();
    // The capture is an opaque copy of the whole 16 by 8 frame.
    renderer->CaptureScreen(*shot);
    EXPECT_EQ(shot->GetWidth(), 16);
    EXPECT_EQ(shot->GetFormat(), kFormatOpaque);
    EXPECT_EQ(PixelAt(*shot, 15, 7), 0xFF123456u);
    renderer->BeginFrame();
    renderer->EndFrame();
    EXPECT_EQ(screen.PresentCount(), 1);
    ASSERT_EQ(screen.Frame().size(), 16u * 8u * 4u);
    // EndFrame presents once. The presented bytes are B, G, R, A, so the first byte is blue 0x56
    // of 0x123456.
    EXPECT_EQ(screen.Frame()[0], 0x56);
    renderer->SetRenderTarget(shot);
    renderer->ClearTarget(); // always the frame buffer
    // ClearTarget clears the frame buffer while the capture set as target keeps its pixels.
    EXPECT_EQ(PixelAt(*renderer, 0, 0), 0u);
    EXPECT_EQ(PixelAt(*shot, 0, 0), 0xFF123456u);
}

std::shared_ptr<CSurface> RandomSurface(int w, int h, int format, unsigned seed) {
    auto s = MakeSurface(w, h, format, 0);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixel(*s, x, y, std::uint32_t(random()) | (x < 3 ? 0 : 0x01000000u)); // clear columns at the left
    return s;
}

std::vector<std::uint8_t> Pixels(ISurface& s) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < s.GetHeight(); ++y)
        bytes.insert(bytes.end(), s.GetLine(y), s.GetLine(y) + std::size_t(s.GetWidth()) * 4);
    return bytes;
}

// A rotating layer samples each new copy into its last one, clearing only what that one drew (or, reshaped to a new
// size, everything outside the new copy), and a draw blends only the columns of the copy that are not clear where the
// mode allows. The copy must be the one a new layer makes, and the frame the one that blending its whole rows gives,
// in every mode, for both source kinds.
TEST(SoftwareRendererCopies, ResampledCopyDrawsLikeWholeRowsOfANewOne) {
    test::CHeadlessScreen screen{64, 48};
    auto renderer = std::make_shared<CGdiRenderer>();
    ASSERT_FALSE(renderer->Init(&screen.Window()));
    auto background = std::make_shared<CImageLayer>(renderer);
    background->SetSurface(RandomSurface(64, 48, kFormatOpaque, 1));
    // At 150 degrees the copy has the size it has at 30, its content mirrored left to right; at 45 it is larger.
    for (float firstAngle : {150.0f, 45.0f})
        for (int format : {kFormatAlpha, kFormatOpaque})
            for (int mode = 0; mode < 5; ++mode) {
                const auto picture = RandomSurface(30, 20, format, 2 + mode);
                // Both layers are built the same way: key 0x123456, alpha 0.8 (drawn as 204 =
                // 0.8·255), placed at (14,9) and turning about anchor (15,10), the centre of the
                // 30 by 20 picture.
                auto layer = [&] {
                    auto l = std::make_shared<CTestImage>(renderer);
                    l->SetSurface(picture);
                    l->SetLayerMode(mode);
                    l->SetColorKey(0x123456);
                    l->SetAlpha(0.8f);
                    l->SetLeft(14);
                    l->SetTop(9);
                    l->SetAnchorX(15);
                    l->SetAnchorY(10);
                    return l;
                };
                const std::string where = "first angle " + std::to_string(firstAngle) + " format " +
                                          std::to_string(format) + " mode " + std::to_string(mode);
                auto rotating = layer();
                rotating->SetRotate(firstAngle);
                // The background is redrawn before each layer so every layer starts from the same
                // frame.
                background->Draw(CMatrix2D::Identity(), 1.0f);
                rotating->Draw(CMatrix2D::Identity(), 1.0f);
                const ISurface* firstCopy = rotating->GetRenderCopy().get();
                rotating->SetRotate(30);
                background->Draw(CMatrix2D::Identity(), 1.0f);
                rotating->Draw(CMatrix2D::Identity(), 1.0f);
                // Turning from the first angle to 30 degrees must resample into the same copy
                // object and not allocate a new one.
                ASSERT_EQ(rotating->GetRenderCopy().get(), firstCopy) << where; // sampled into the last copy
                const std::vector<std::uint8_t> drawn = Pixels(*renderer);

                auto fresh = layer();
                fresh->SetRotate(30);
                background->Draw(CMatrix2D::Identity(), 1.0f);
                // `under` is the frame before the fresh layer draws, the base on which the
                // expected frame is built.
                const std::vector<std::uint8_t> under = Pixels(*renderer);
                fresh->Draw(CMatrix2D::Identity(), 1.0f);
                ISurface& copy = *fresh->GetRenderCopy();
                ASSERT_EQ(Pixels(*rotating->GetRenderCopy()), Pixels(copy)) << where;

                // The whole rows of the copy blended by the mode's loop; the copy lies inside the frame.
                const TRect<int> bounds = fresh->GetBounds();
                ASSERT_GE(bounds.GetLeft(), 0);
                ASSERT_LE(bounds.GetLeft() + copy.GetWidth(), 64);
                std::vector<std::uint8_t> want = under;
                // The loop is chosen by target format, layer mode, whether the source has alpha,
                // and opacity 204. The same opacity and key go into each call.
                const BlendRowFunction loop = SelectBlendLoop(kFormatOpaque, mode, format == kFormatAlpha, 204);
                ASSERT_NE(loop, nullptr);
                // Each copy row is blended into `want` at the row and column offset that the fresh
                // layer's bounds give.
                for (int y = 0; y < copy.GetHeight(); ++y)
                    loop(&want[(std::size_t(bounds.GetTop() + y) * 64 + std::size_t(bounds.GetLeft())) * 4],
                         copy.GetLine(y), copy.GetWidth(), 204, 0x123456);
                EXPECT_EQ(drawn, want) << where;
                // Both the resampled draw and the fresh draw must give exactly the frame built
                // from whole rows.
                EXPECT_EQ(Pixels(*renderer), want) << where;
            }
}

} // namespace
} // namespace velmora
