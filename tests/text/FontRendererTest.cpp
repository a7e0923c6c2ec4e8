// The font renderer and glyph cache: source order, caching by colours, atlas pages by size class, the effects with
// their blend rule, spaces, decoding, and the cache files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "FontTestSupport.h"
#include "file/CharCode.h"
#include "support/ScratchDir.h"
#include "text/FontRenderer.h"
#include "text/GlyphCache.h"
#include "text/GlyphComposer.h"

namespace velmora {
namespace {

using CClipped = CFontRenderer::CClippedSurface;

// Each test starts from an empty process-wide glyph cache with budget 0, Shift-JIS as the process
// character code, and one fake font behind a fresh renderer.
class FontRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProcessCharCode(kCharCodeShiftJis);
        CGlyphCache::Instance().Clear();
        CGlyphCache::Instance().SetBudget(0);
        m_font = std::make_shared<test::CFakeFont>();
        m_renderer = std::make_unique<CFontRenderer>(std::vector<std::shared_ptr<CFont>>{m_font}, nullptr);
    }
    // The reset is repeated because the cache is a single instance shared by every test in the
    // process. Glyphs or a budget left behind would shift GlyphCount and AtlasBytes in later
    // tests.
    void TearDown() override {
        CGlyphCache::Instance().Clear();
        CGlyphCache::Instance().SetBudget(0);
    }
    // B, G, R, A of a pixel of a glyph image.
    static std::array<int, 4> Pixel(const CClipped& glyph, int x, int y) {
        // A glyph lies at (Left, Top) inside a shared atlas surface, so that offset is added
        // before indexing. Each pixel takes four bytes.
        const std::uint8_t* p =
            glyph.Surface()->GetLine(static_cast<int>(glyph.Top()) + y) + (static_cast<int>(glyph.Left()) + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    std::shared_ptr<test::CFakeFont> m_font;
    std::unique_ptr<CFontRenderer> m_renderer;
};

// The blend rule written out independently: a = s + d(255 - s)/256, c = ((dst d/256)(255 - s)/256 + src s/256)/(a/255).
std::array<int, 4> Blend(std::array<int, 4> dst, std::array<int, 3> src, int s) {
    const int d = dst[3];
    // Each integer division rounds down before the float division, and the final cast truncates.
    // Example: dst {0,0,0,255}, src red 255, s 128 gives a = 128 + 255*127/256 = 254, and red = (0
    // + 255*128/256)/(254/255) = 127/0.996 ≈ 127.5, which becomes 127.
    const int a = s + d * (255 - s) / 256;
    std::array<int, 4> out{};
    for (int c = 0; c < 3; ++c)
        out[c] = std::min(255, static_cast<int>(((dst[c] * d / 256) * (255 - s) / 256 + src[c] * s / 256) /
                                                (static_cast<float>(a) / 255.0f)));
    out[3] = a;
    return out;
}

TEST_F(FontRendererTest, SetFontTakesTheFirstSourceThatServesTheFace) {
    auto second = std::make_shared<test::CFakeFont>();
    second->face = "other";
    CFontRenderer renderer({m_font, second}, nullptr);
    // SetFont returns false on success and tries sources in order. The fixture's font serves
    // "fake", so "other" can only come from `second`.
    ASSERT_FALSE(renderer.SetFont("other", 24, false, false, false, false));
    EXPECT_EQ(renderer.GetCurrentFont(), second);
    ASSERT_FALSE(renderer.SetFont("fake", 24, true, false, true, false));
    EXPECT_EQ(renderer.GetCurrentFont(), m_font);
    EXPECT_EQ(second->opens, 1); // not asked once the first source served the face
    // The third and fifth booleans passed to SetFont come back as kFlagBold and kFlagUnderline.
    EXPECT_EQ(renderer.GetFlags(), CFontRenderer::kFlagBold | CFontRenderer::kFlagUnderline);
    // An unknown face fails and clears the current font, after which any glyph renders empty.
    EXPECT_TRUE(renderer.SetFont("nobody", 24, false, false, false, false));
    EXPECT_EQ(renderer.GetCurrentFont(), nullptr);
    EXPECT_TRUE(renderer.RenderGlyph('A', 0xFFFFFF, 0, 0).Empty());
}

TEST_F(FontRendererTest, GlyphsAreCachedOncePerColourSet) {
    // A 4-pixel square of ink with a 5-pixel advance at size 8. The cell is as wide as the advance
    // and as tall as the size, while Right marks the edge of the ink.
    m_font->glyphs['A'] = test::SolidGlyph(4, 5);
    ASSERT_FALSE(m_renderer->SetFont("fake", 8, false, false, false, false));
    const CClipped white = m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0);
    ASSERT_FALSE(white.Empty());
    EXPECT_EQ(white.Width(), 5);
    EXPECT_EQ(white.Height(), 8);
    EXPECT_EQ(white.Right(), white.Left() + 4);
    // The same code and colours hit the cache, so the font is not asked again and the same atlas
    // position comes back.
    const CClipped again = m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0);
    EXPECT_EQ(m_font->glyphCalls, 1);
    EXPECT_EQ(again.Surface(), white.Surface());
    EXPECT_EQ(again.Left(), white.Left());

    // A new text colour is a new key, so the font draws again into a fresh slot. Colours are given
    // as 0xRRGGBB and stored as B, G, R, A, so 0xFF0000 reads back as {0, 0, 255, 255}.
    const CClipped red = m_renderer->RenderGlyph('A', 0xFF0000, 0, 0);
    EXPECT_EQ(m_font->glyphCalls, 2);
    EXPECT_NE(red.Left(), white.Left());
    EXPECT_EQ(Pixel(red, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(white, 0, 0), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(CGlyphCache::Instance().GlyphCount(), 2u);

    // A style bit is part of the key.
    m_renderer->SetShadow(true);
    (void)m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0);
    EXPECT_EQ(CGlyphCache::Instance().GlyphCount(), 3u);
}

TEST_F(FontRendererTest, MissingGlyphsAndCodeZeroGiveEmptyImages) {
    ASSERT_FALSE(m_renderer->SetFont("fake", 8, false, false, false, false));
    // A code the font lacks and code 0 both give empty results, and neither adds an entry to the
    // cache.
    EXPECT_TRUE(m_renderer->RenderGlyph('Z', 0xFFFFFF, 0, 0).Empty());
    EXPECT_TRUE(m_renderer->RenderGlyph(0, 0xFFFFFF, 0, 0).Empty());
    EXPECT_EQ(CGlyphCache::Instance().GlyphCount(), 0u);
}

TEST_F(FontRendererTest, AtlasFillsRowsThenStartsANewPageAndOldGlyphsStayValid) {
    for (std::uint32_t code = 0x21; code < 0x21 + 27; ++code)
        m_font->glyphs[code] = test::SolidGlyph(100, 100);
    ASSERT_FALSE(m_renderer->SetFont("fake", 12, false, false, false, false));
    const std::size_t bytesBefore = CGlyphCache::Instance().AtlasBytes();
    std::vector<CClipped> glyphs;
    for (std::uint32_t code = 0x21; code < 0x21 + 27; ++code)
        glyphs.push_back(m_renderer->RenderGlyph(static_cast<std::uint16_t>(code), 0xFFFFFF, 0, 0));
    // Five 100-pixel cells with one-pixel gaps fit a 512 row; five rows fit a page.
    EXPECT_EQ(glyphs[4].Left(), 404);
    // Worked placement: 100-wide cells start at 0, 101, 202, 303 and 404. A sixth would need
    // 505..604, past 512, so glyph 5 wraps to the next row at Top 101. Five rows hold 25 glyphs,
    // so glyphs 25 and 26 open a second page at (0, 0).
    EXPECT_EQ(glyphs[5].Left(), 0);
    EXPECT_EQ(glyphs[5].Top(), 101);
    EXPECT_EQ(glyphs[24].Top(), 404);
    EXPECT_EQ(glyphs[24].Surface(), glyphs[0].Surface());
    EXPECT_NE(glyphs[25].Surface(), glyphs[0].Surface());
    EXPECT_EQ(glyphs[25].Left(), 0);
    EXPECT_EQ(glyphs[25].Top(), 0);
    EXPECT_EQ(glyphs[26].Surface(), glyphs[25].Surface());
    // bytesBefore was taken after SetFont, so only the two pages opened by these glyphs count: 2 ×
    // 512 × 512 × 4 bytes.
    EXPECT_EQ(CGlyphCache::Instance().AtlasBytes() - bytesBefore, 2u * 512 * 512 * 4);
    EXPECT_EQ(Pixel(glyphs[0], 99, 99)[3], 255);
    EXPECT_EQ(glyphs[0].Surface()->GetWidth(), 512);
}

// Pages are shared by size divided by eight. Sizes 8 and 15 both give 1 and share a page; 16 gives
// 2 and gets another.
TEST_F(FontRendererTest, SizeClassesShareAtlasesBySizeDividedByEight) {
    m_font->glyphs['A'] = test::SolidGlyph(2, 2);
    auto render = [&](int size) {
        EXPECT_FALSE(m_renderer->SetFont("fake", size, false, false, false, false));
        return m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0);
    };
    const CClipped at8 = render(8);
    const CClipped at15 = render(15);
    const CClipped at16 = render(16);
    EXPECT_EQ(at8.Surface(), at15.Surface());
    EXPECT_NE(at8.Surface(), at16.Surface());
}

// At size 4 a 2-pixel glyph gives a 2 × 4 cell. A shadow adds 1 to each side, an outline 2, and
// both together 3.
TEST_F(FontRendererTest, EffectsWidenTheCell) {
    m_font->glyphs['A'] = test::SolidGlyph(2, 2);
    ASSERT_FALSE(m_renderer->SetFont("fake", 4, false, false, false, false));
    struct CCase {
        bool shadow;
        bool outline;
        float size;
    };
    for (const CCase& c :
         {CCase{false, false, 0}, CCase{true, false, 1}, CCase{false, true, 2}, CCase{true, true, 3}}) {
        m_renderer->SetShadow(c.shadow);
        m_renderer->SetOutline(c.outline);
        const CClipped glyph = m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0);
        EXPECT_EQ(glyph.Width(), 2 + c.size);
        EXPECT_EQ(glyph.Height(), 4 + c.size);
    }
}

TEST_F(FontRendererTest, ShadowLiesUnderTheTextByTheBlendRule) {
    auto glyph = test::SolidGlyph(2, 2, 255);
    glyph.pixels[3] = 128; // the bottom-right pixel is half covered
    m_font->glyphs['A'] = glyph;
    ASSERT_FALSE(m_renderer->SetFont("fake", 2, false, false, false, false));
    m_renderer->SetShadow(true);
    // The arguments are text 0x204080 and shadow 0x102030. The glyph's half-covered (1, 1) lands
    // at (2, 2) with alpha 128, and its full (1, 0) lands at (2, 1).
    const CClipped cell = m_renderer->RenderGlyph('A', 0x204080, 0x102030, 0);
    // The shadow (bottom layer) is written as it is at (+1, +1).
    EXPECT_EQ(Pixel(cell, 2, 2), (std::array<int, 4>{0x30, 0x20, 0x10, 128}));
    EXPECT_EQ(Pixel(cell, 2, 1), (std::array<int, 4>{0x30, 0x20, 0x10, 255}));
    // Text over nothing and text over shadow follow the blend rule.
    const std::array<int, 4> empty{0, 0, 0, 0};
    const std::array<int, 4> shadow{0x30, 0x20, 0x10, 255};
    const std::array<int, 3> text{0x80, 0x40, 0x20};
    EXPECT_EQ(Pixel(cell, 0, 0), Blend(empty, text, 255));
    // At (1, 1) the text's half pixel lies over the shadow of glyph (0, 0), giving a = 128 +
    // 255*127/256 = 254.
    EXPECT_EQ(Pixel(cell, 1, 1), Blend(shadow, text, 128));
    // (0, 2) lies below the text's two rows and left of the shadow, which starts at x = 1, so it
    // stays fully transparent.
    EXPECT_EQ(Pixel(cell, 0, 2), empty);
}

TEST_F(FontRendererTest, OutlineIsTheDilatedTextWithShadowBeneath) {
    // A 1 × 1 glyph with coverage 200 at size 1. The outline dilates it to 3 × 3, with the text
    // pixel at the centre (1, 1).
    m_font->glyphs['A'] = test::SolidGlyph(1, 1, 200);
    ASSERT_FALSE(m_renderer->SetFont("fake", 1, false, false, false, false));
    m_renderer->SetOutline(true);
    const CClipped outlined = m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0x0000FF);
    ASSERT_EQ(outlined.Width(), 3);
    // The 3 x 3 outline around the text pixel at (1, 1).
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x != 1 || y != 1) {
                // The outline colour 0x0000FF is stored as B 255, and its alpha is the text's
                // coverage of 200.
                EXPECT_EQ(Pixel(outlined, x, y), (std::array<int, 4>{255, 0, 0, 200})) << x << "," << y;
            }
        }
    }
    // The text is blended over the outline at its own coverage.
    EXPECT_EQ(Pixel(outlined, 1, 1), Blend({255, 0, 0, 200}, {255, 255, 255}, 200));

    m_renderer->SetShadow(true);
    const CClipped both = m_renderer->RenderGlyph('A', 0xFFFFFF, 0x00FF00, 0x0000FF);
    ASSERT_EQ(both.Width(), 4);
    // The shadow pixel at (+3, +3) stands alone; the outline covers (0..2, 0..2) and is blended over empty cells.
    EXPECT_EQ(Pixel(both, 3, 3), (std::array<int, 4>{0, 255, 0, 200}));
    // Blend({0,0,0,0}, {255,0,0}, 200) gives a = 200 and blue = (255*200/256)/(200/255) =
    // 199/0.784 ≈ 253.7, so 253. With a shadow present, the outline is blended rather than written
    // as 255.
    EXPECT_EQ(Pixel(both, 2, 2), Blend({0, 0, 0, 0}, {255, 0, 0}, 200));
    EXPECT_EQ(Pixel(both, 0, 0), Blend({0, 0, 0, 0}, {255, 0, 0}, 200));
}

TEST_F(FontRendererTest, UnderlineAndStrikeoutRowsSpanTheCell) {
    // The glyph has zero ink and a 3-pixel advance, so every opaque pixel comes from the lines.
    // With metrics (1, 2, 2, 4) at size 6 they fill rows 2, 4 and 5 across the whole advance.
    m_font->glyphs['A'] = test::SolidGlyph(1, 3, 0);
    m_font->SetMetrics(1, 2, 2, 4);
    ASSERT_FALSE(m_renderer->SetFont("fake", 6, false, false, true, true));
    const CClipped glyph = m_renderer->RenderGlyph('A', 0x00FF00, 0, 0);
    for (int y = 0; y < 6; ++y) {
        const int expected = (y == 2 || y == 4 || y == 5) ? 255 : 0;
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(glyph, x, y)[3], expected) << x << "," << y;
    }
    m_renderer->SetShadow(true);
    // A blue shadow widens the cell. x = 3 lies past the text's three columns, so only shadow
    // shows there.
    const CClipped shadowed = m_renderer->RenderGlyph('A', 0x00FF00, 0x0000FF, 0);
    EXPECT_EQ(Pixel(shadowed, 3, 3), (std::array<int, 4>{255, 0, 0, 255})); // the strikeout's shadow row
}

TEST_F(FontRendererTest, SpacesKeepAnEmptyCellUnlessLined) {
    // 0x20 has no ink and 0x8140 has ink. Both keep a cell as wide as their advance, 5 and 10, but
    // the ink of 0x8140 is not drawn.
    m_font->glyphs[0x20] = test::SolidGlyph(0, 5);
    m_font->glyphs[0x8140] = test::SolidGlyph(2, 10, 255); // ink is ignored for spaces
    ASSERT_FALSE(m_renderer->SetFont("fake", 8, false, false, false, false));
    const CClipped space = m_renderer->RenderGlyph(0x20, 0xFFFFFF, 0, 0);
    const CClipped wide = m_renderer->RenderGlyph(0x8140, 0xFFFFFF, 0, 0);
    ASSERT_FALSE(space.Empty());
    EXPECT_EQ(space.Width(), 5);
    EXPECT_EQ(wide.Width(), 10);
    EXPECT_EQ(Pixel(wide, 0, 0)[3], 0);

    // With underline on and these metrics, row 7 of the space's cell becomes opaque, so a lined
    // space is not blank.
    m_font->SetMetrics(0, 0, 1, 7);
    ASSERT_FALSE(m_renderer->SetFont("fake", 8, false, false, true, false));
    const CClipped lined = m_renderer->RenderGlyph(0x20, 0xFFFFFF, 0, 0);
    EXPECT_EQ(Pixel(lined, 0, 7)[3], 255);
}

TEST_F(FontRendererTest, ColourGlyphsKeepTheirPixels) {
    test::CFakeFont::CBitmap colour;
    colour.width = colour.rows = colour.advance = 1;
    // A glyph with four bytes per pixel keeps its own B, G, R, A instead of taking the white text
    // colour.
    colour.bytesPerPixel = 4;
    colour.pixels = {10, 20, 30, 255};
    m_font->glyphs['A'] = colour;
    ASSERT_FALSE(m_renderer->SetFont("fake", 1, false, false, false, false));
    EXPECT_EQ(Pixel(m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0), 0, 0), (std::array<int, 4>{10, 20, 30, 255}));
    m_renderer->SetShadow(true);
    const CClipped shadowed = m_renderer->RenderGlyph('A', 0xFFFFFF, 0x000000, 0);
    // Blending over empty with s 255 makes each channel c*255/256, so {10, 20, 30} becomes {9, 19,
    // 29} at alpha 255.
    EXPECT_EQ(Pixel(shadowed, 0, 0), Blend({0, 0, 0, 0}, {10, 20, 30}, 255));
    // The shadow in black sits at (+1, +1) and is written as is, opaque.
    EXPECT_EQ(Pixel(shadowed, 1, 1), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(FontRendererTest, DecodeCharFollowsTheCharacterCode) {
    struct CCase {
        int charCode;
        std::string text;
        std::uint16_t code;
    };
    const CCase cases[] = {
        {kCharCodeShiftJis, "\x82\xA0", 0x82A0},
        {kCharCodeShiftJis, "A", 'A'},
        {kCharCodeShiftJis, "\xB1", 0xB1},
        {kCharCodeShiftJis, "\x82", 0x82}, // a lead byte cut short
        {kCharCodeEucJp, "\xA4\xA2", 0xA4A2},
        {kCharCodeUtf8, "\xE3\x81\x82", 0x3042},
        {kCharCodeUtf8, "\xF0\x9F\x98\x80", 0xD83D},
        {kCharCodeUtf8, "\xE3\x81", 0xFFFD},
        {kCharCodeUtf8, "", 0},
    };
    // Shift-JIS and EUC-JP pairs combine into one 16-bit code, and a Shift-JIS lead byte with
    // nothing after it comes back alone. UTF-8 becomes UTF-16, where a four-byte sequence yields
    // only its leading surrogate 0xD83D. A cut sequence gives 0xFFFD, and empty text gives 0.
    for (const CCase& c : cases) {
        m_renderer->SetCharacterCode(c.charCode);
        EXPECT_EQ(m_renderer->DecodeChar(c.text), c.code) << c.charCode << " " << c.text.size();
    }
    // SetCharacterCode is passed on to the font, and the last case left it at UTF-8.
    EXPECT_EQ(m_font->GetCharacterCode(), kCharCodeUtf8);
}

TEST_F(FontRendererTest, ExhaustedBudgetDrawsStandaloneGlyphsThatAreNotCached) {
    m_font->glyphs['A'] = test::SolidGlyph(2, 2);
    // A budget only 1000 bytes above what the atlas holds is far below one 512 × 512 × 4 page. The
    // glyph is then drawn on a standalone surface exactly its 2-pixel width and is not cached.
    CGlyphCache::Instance().SetBudget(CGlyphCache::Instance().AtlasBytes() + 1000);
    ASSERT_FALSE(m_renderer->SetFont("fake", 4, false, false, false, false));
    const CClipped first = m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0);
    const CClipped second = m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0);
    ASSERT_FALSE(first.Empty());
    // Since nothing is cached, each call draws onto a new surface.
    EXPECT_NE(first.Surface(), second.Surface());
    EXPECT_EQ(first.Surface()->GetWidth(), 2);
    EXPECT_EQ(CGlyphCache::Instance().GlyphCount(), 0u);
}

TEST_F(FontRendererTest, OversizedCellsGetTheirOwnSurface) {
    // An advance of 600 exceeds the 512-pixel page, so the cell gets a surface of its own. That
    // surface still counts as one cached glyph.
    m_font->glyphs['A'] = test::SolidGlyph(10, 600);
    ASSERT_FALSE(m_renderer->SetFont("fake", 255, false, false, false, false));
    const CClipped glyph = m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0);
    ASSERT_FALSE(glyph.Empty());
    EXPECT_EQ(glyph.Width(), 600);
    EXPECT_EQ(glyph.Surface()->GetWidth(), 600);
    EXPECT_EQ(CGlyphCache::Instance().GlyphCount(), 1u);
}

TEST_F(FontRendererTest, CacheFilesRoundTrip) {
    test::ScratchDir dir;
    // Thirty 100-wide cells exceed the 25 a page holds, so two pages are written. The ink values
    // code*7 wrap modulo 256, giving each glyph its own shade.
    for (std::uint32_t code = 0x21; code < 0x21 + 30; ++code)
        m_font->glyphs[code] = test::SolidGlyph(90, 100, static_cast<std::uint8_t>(code * 7));
    ASSERT_FALSE(m_renderer->SetFont("fake", 8, false, false, false, false));
    std::vector<std::pair<std::uint16_t, CClipped>> rendered;
    for (std::uint16_t code = 0x21; code < 0x21 + 30; ++code)
        rendered.emplace_back(code, m_renderer->RenderGlyph(code, 0x123456, 0, 0));
    ASSERT_NE(rendered.front().second.Surface(), rendered.back().second.Surface()); // two pages
    // The prefix is joined to each file name as plain text, so here it names a subfolder holding
    // 0.png, 1.png and index.dat.
    const std::string prefix = (dir / "_font_cache/").string();
    ASSERT_FALSE(CGlyphCache::Instance().Save(prefix));
    EXPECT_TRUE(std::filesystem::exists(prefix + "0.png"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "1.png"));
    EXPECT_FALSE(std::filesystem::exists(prefix + "2.png"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "index.dat"));

    CGlyphCache::Instance().Clear();
    // Load returns false on success. Rendering the same codes and colour afterwards finds every
    // glyph at its old position and with the same pixels, without calling the font.
    ASSERT_FALSE(CGlyphCache::Instance().Load(prefix));
    EXPECT_EQ(CGlyphCache::Instance().GlyphCount(), 30u);
    const int callsBefore = m_font->glyphCalls;
    for (const auto& [code, before] : rendered) {
        const CClipped after = m_renderer->RenderGlyph(code, 0x123456, 0, 0);
        ASSERT_FALSE(after.Empty());
        EXPECT_EQ(after.Left(), before.Left());
        EXPECT_EQ(after.Top(), before.Top());
        EXPECT_EQ(after.Width(), before.Width());
        EXPECT_EQ(after.Height(), before.Height());
        EXPECT_EQ(Pixel(after, 5, 5), Pixel(before, 5, 5));
    }
    EXPECT_EQ(m_font->glyphCalls, callsBefore);
}

TEST_F(FontRendererTest, DamagedCacheFilesAreSurvived) {
    test::ScratchDir dir;
    m_font->glyphs['A'] = test::SolidGlyph(4, 4);
    ASSERT_FALSE(m_renderer->SetFont("fake", 8, false, false, false, false));
    (void)m_renderer->RenderGlyph('A', 0xFFFFFF, 0, 0);
    const std::string prefix = (dir / "cache_").string();
    ASSERT_FALSE(CGlyphCache::Instance().Save(prefix));
    // The saved index is kept so that cut and intact copies can be written below.
    const std::string index = test::ScratchDir::Read(prefix + "index.dat");

    CGlyphCache::Instance().Clear();
    // Load of a prefix with no files returns true.
    EXPECT_TRUE(CGlyphCache::Instance().Load((dir / "nothing_").string()));

    // A cut index fails; a page that is not a PNG drops its glyphs.
    dir.Write("cache_index.dat", index.substr(0, index.size() / 2));
    EXPECT_TRUE(CGlyphCache::Instance().Load(prefix));
    dir.Write("cache_index.dat", index);
    dir.Write("cache_0.png", "not a png");
    // An intact index with a page that is not a PNG still loads and returns false, but drops that
    // page's glyphs, which here means all of them.
    EXPECT_FALSE(CGlyphCache::Instance().Load(prefix));
    EXPECT_EQ(CGlyphCache::Instance().GlyphCount(), 0u);
}

TEST(GlyphComposer, BlendRuleTable) {
    struct CCase {
        std::array<std::uint8_t, 4> dst;
        std::array<std::uint8_t, 3> src;
        std::uint8_t s;
        std::array<std::uint8_t, 4> expected;
    };
    // a = s + d(255 - s)/256; channel = ((dst d/256)(255 - s)/256 + src s/256) / (a/255), divisions rounding down.
    const CCase cases[] = {
        {{0, 0, 0, 0}, {255, 255, 255}, 255, {254, 254, 254, 255}},
        {{0, 0, 0, 255}, {255, 0, 0}, 128, {127, 0, 0, 254}},
        {{200, 100, 50, 255}, {0, 0, 0}, 255, {0, 0, 0, 255}},
        {{200, 100, 50, 128}, {10, 20, 30}, 64, {121, 67, 40, 159}},
        {{0, 0, 0, 0}, {100, 100, 100}, 1, {0, 0, 0, 1}},
    };
    for (const CCase& c : cases) {
        std::array<std::uint8_t, 4> pixel = c.dst;
        // BlendPixel changes the B, G, R, A pixel in place. In the first case a = 255 and each
        // channel is 255*255/256 = 254, so white over empty reads 254. In the last case 100*1/256
        // = 0, so the colour vanishes while alpha stays 1.
        BlendPixel(pixel.data(), c.src[0], c.src[1], c.src[2], c.s);
        EXPECT_EQ(pixel, c.expected) << int(c.s);
    }
}

} // namespace
} // namespace velmora
