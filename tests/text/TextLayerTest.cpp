// Text layout with a real font: line breaking, kinsoku, hanging, indentation, words, alignment, ruby, pages.
#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "display/ImageLayer.h"
#include "file/CharCode.h"
#include "file/Serializer.h"
#include "render/Surface.h"
#include "text/FreeTypeFont.h"
#include "text/GlyphCache.h"
#include "text/LayoutReport.h"
#include "text/TextLayer.h"

namespace velmora {
namespace {

// Widths in these tests are multiples of m_w, the advance of "あ" in IPAGothic. SetUp measures it
// once; if the font file is missing, GTEST_SKIP skips the test body.
class TextLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = test::InstalledFontFile("IPAGothic");
        if (m_file.empty())
            GTEST_SKIP() << "IPAGothic is not installed";
        SetProcessCharCode(kCharCodeUtf8);
        m_layer = MakeLayer();
        // IPAGothic is fixed-pitch for Japanese: every kana and kanji has this advance.
        CTextLayer probe(std::make_shared<CFontRenderer>(
                             std::vector<std::shared_ptr<CFont>>{std::make_shared<CFreeTypeFont>()}, nullptr),
                         nullptr);
        // A separate probe layer does the measuring, so m_layer still starts empty in every test.
        probe.Property().face = m_file;
        probe.PrintText("あ");
        m_w = probe.Lines()[0]->width;
        ASSERT_GT(m_w, 20);
    }
    // Each call builds a fresh layer with its own renderer and both face and rubyface set to the
    // IPAGothic file. A test uses it when it needs a second setup beside m_layer.
    std::unique_ptr<CTextLayer> MakeLayer() {
        auto renderer = std::make_shared<CFontRenderer>(
            std::vector<std::shared_ptr<CFont>>{std::make_shared<CFreeTypeFont>()}, nullptr);
        auto layer = std::make_unique<CTextLayer>(renderer, nullptr);
        layer->Property().face = m_file;
        layer->Property().rubyface = m_file;
        return layer;
    }
    // The texts of the blocks of each line (the indentation spacer as "_").
    static std::vector<std::string> LineTexts(const CTextLayer& layer) {
        std::vector<std::string> lines;
        for (const auto& line : layer.Lines()) {
            std::string text;
            for (const auto& block : line->blocks)
                text += block->spacer ? "_" : block->text;
            lines.push_back(text);
        }
        return lines;
    }
    using Lines = std::vector<std::string>;
    std::string m_file;
    std::unique_ptr<CTextLayer> m_layer;
    float m_w = 0;
};

// Five characters exactly fill a 5 × m_w line, so the line is full and "か" starts the next one.
// PrintText returns 6, the number of characters printed. One pixel less and "お" no longer fits.
TEST_F(TextLayerTest, ALineThatExactlyReachesTheWidthTakesTheBlock) {
    m_layer->Property().width = 5 * m_w;
    EXPECT_EQ(m_layer->PrintText("あいうえおか"), 6);
    EXPECT_EQ(LineTexts(*m_layer), (Lines{"あいうえお", "か"}));

    auto narrower = MakeLayer();
    narrower->Property().width = 5 * m_w - 1;
    narrower->PrintText("あいうえおか");
    EXPECT_EQ(LineTexts(*narrower), (Lines{"あいうえ", "おか"}));
}

TEST_F(TextLayerTest, FullStopHangsOrPullsTheLastCharacterDown) {
    m_layer->Property().width = 5 * m_w;
    m_layer->PrintText("あいうえお。か");
    EXPECT_EQ(LineTexts(*m_layer), (Lines{"あいうえお。", "か"}));
    EXPECT_GT(m_layer->Lines()[0]->width, 5 * m_w);

    auto unhung = MakeLayer();
    unhung->Property().width = 5 * m_w;
    unhung->Property().hung = false;
    unhung->PrintText("あいうえお。か");
    EXPECT_EQ(LineTexts(*unhung), (Lines{"あいうえ", "お。か"}));
}

// "「" would fit as the fifth character, but an opening bracket may not end a line, so it moves
// down with "か".
TEST_F(TextLayerTest, OpeningBracketMovesDownWithTheNextCharacter) {
    m_layer->Property().width = 5 * m_w;
    m_layer->PrintText("あいうえ「か」");
    EXPECT_EQ(LineTexts(*m_layer), (Lines{"あいうえ", "「か」"}));
}

TEST_F(TextLayerTest, IndentationInsideQuotesAndItsEnd) {
    m_layer->Property().width = 5 * m_w;
    // The pair list is the opener and closer; the 0 is the range argument, tested below.
    m_layer->SetIndent({{"「", "」"}}, 0, false);
    m_layer->PrintText("「あいうえおかき」くけこさしす");
    // Broken lines inside the quotes start with a spacer as wide as the text up to and including
    // the opener; here that is only "「", so the spacer is m_w. After "」" closes the quote, the
    // next break adds no spacer.
    EXPECT_EQ(LineTexts(*m_layer), (Lines{"「あいうえ", "_おかき」", "くけこさし", "す"}));
    const auto& spacer = m_layer->Lines()[1]->blocks[0];
    EXPECT_EQ(spacer->width, m_w);
    EXPECT_FALSE(m_layer->IsIndentActive());
}

TEST_F(TextLayerTest, IndentationContinuesOnEveryBrokenLineAndIsDroppedWhenTooWide) {
    m_layer->Property().width = 3 * m_w;
    m_layer->SetIndent({{"「", "」"}}, 0, false);
    m_layer->PrintText("あ「いうえ");
    // The opener is preceded by "あ", so the spacer is 2 × m_w and is repeated on each following
    // line.
    EXPECT_EQ(LineTexts(*m_layer), (Lines{"あ「い", "_う", "_え"}));
    EXPECT_EQ(m_layer->Lines()[2]->blocks[0]->width, 2 * m_w);

    // An opener at the end of a full line goes down with the next character; its indentation was taken where it
    // stood (the line's end), leaves no room and is dropped.
    auto end = MakeLayer();
    end->Property().width = 3 * m_w;
    end->SetIndent({{"「", "」"}}, 0, false);
    end->PrintText("あい「うえお");
    EXPECT_EQ(LineTexts(*end), (Lines{"あい", "「うえ", "お"}));

    // A word that does not fit beside the indentation drops it.
    auto word = MakeLayer();
    word->Property().width = 5 * m_w;
    word->SetIndent({{"「", "」"}}, 0, false);
    // Latin letters are half width, so "abcdefgh" is 4 × m_w. Beside a 2 × m_w spacer that makes 6
    // × m_w, more than 5 × m_w, so the spacer is dropped and the indentation ends.
    word->PrintText("あ「いうえabcdefgh");
    EXPECT_EQ(LineTexts(*word), (Lines{"あ「いうえ", "abcdefgh"}));
    EXPECT_FALSE(word->IsIndentActive());
}

TEST_F(TextLayerTest, IndentRangeLimitsHowFarIntoALineAnOpenerCounts) {
    m_layer->Property().width = 3 * m_w;
    // With range 1, an opener with one character before it on the line starts no indentation.
    m_layer->SetIndent({{"「", "」"}}, 1, false);
    m_layer->PrintText("あ「いうえ");
    EXPECT_FALSE(m_layer->IsIndentActive());
    EXPECT_EQ(LineTexts(*m_layer), (Lines{"あ「い", "うえ"}));
}

TEST_F(TextLayerTest, FirstCharacterAfterALineFeedIsNotChecked) {
    m_layer->Property().width = 5 * m_w;
    m_layer->PrintText("あ\n。い");
    EXPECT_EQ(LineTexts(*m_layer), (Lines{"あ", "。い"}));
    EXPECT_EQ(m_layer->Lines()[1]->blocks[0]->flags & CTextLayer::kHeadProhibited, 0);
}

TEST_F(TextLayerTest, EnglishWordsStayWholeUnlessWordPartsAreGiven) {
    // Latin letters are half width here: the 16-letter word is exactly as wide as the line.
    m_layer->Property().width = 8 * m_w;
    m_layer->PrintText("aa bbbbbbbbbbbbbbbb");
    const Lines lines = LineTexts(*m_layer);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "bbbbbbbbbbbbbbbb");
    EXPECT_EQ(m_layer->Lines()[1]->blocks.size(), 1u);

    auto parts = MakeLayer();
    parts->Property().width = 10 * m_w;
    // With word parts set, a run made only of "あ" and "い" becomes one block, while "a", "b" and
    // "う" each stay a separate block.
    parts->SetWordParts({"あ", "い"});
    parts->PrintText("ab"
                     "あいあ"
                     "う");
    ASSERT_EQ(parts->Lines()[0]->blocks.size(), 4u); // "a", "b", "あいあ", "う"
    EXPECT_EQ(parts->Lines()[0]->blocks[2]->text, "あいあ");
}

TEST_F(TextLayerTest, UnitsWiderThanTheLineAndFullPagesAreReported) {
    m_layer->Property().width = 4 * m_w;
    std::string_view rest;
    // The 26-letter word is 13 × m_w, wider than the 4 × m_w line. PrintText stops before it, rest
    // points at the word, and only "あ" is counted.
    EXPECT_EQ(m_layer->PrintText("あabcdefghijklmnopqrstuvwxyzい", &rest), CTextLayer::kUnitTooWide);
    EXPECT_EQ(rest.substr(0, 3), "abc");
    EXPECT_EQ(m_layer->CharacterCount(), 1);

    auto small = MakeLayer();
    small->Property().width = 2 * m_w;
    small->Property().height = 2 * small->Property().LineHeight();
    // The page holds 2 lines × 2 characters, so the fifth character returns kPageFull and is left
    // in rest.
    EXPECT_EQ(small->PrintText("あいうえお", &rest), CTextLayer::kPageFull);
    EXPECT_EQ(rest, "お");
    EXPECT_EQ(small->CharacterCount(), 4);
}

TEST_F(TextLayerTest, AlignmentsPlaceBlocks) {
    struct CCase {
        int align;
        float firstX;
        float secondX;
    };
    // Two characters take 2 × m_w of the 10 × m_w line. Centring gives (10 − 2) / 2 = 4 × m_w,
    // right alignment gives 8 × m_w, and equalizing spreads them so the last starts at 10 × m_w −
    // m_w = 9 × m_w.
    const float width = 10 * m_w;
    const CCase cases[] = {
        {CFontProperty::kAlignLeft, 0, m_w},
        {CFontProperty::kAlignCenter, 4 * m_w, 5 * m_w},
        {CFontProperty::kAlignRight, 8 * m_w, 9 * m_w},
        {CFontProperty::kAlignEqualize, 0, 9 * m_w},
    };
    for (const CCase& c : cases) {
        auto layer = MakeLayer();
        layer->Property().width = width;
        layer->Property().align = c.align;
        layer->PrintText("あい");
        layer->Layout();
        EXPECT_FLOAT_EQ(layer->Lines()[0]->blocks[0]->x, c.firstX) << c.align;
        EXPECT_FLOAT_EQ(layer->Lines()[0]->blocks[1]->x, c.secondX) << c.align;
    }
    // Equalizing a single block leaves it at the left edge.
    auto single = MakeLayer();
    single->Property().width = width;
    single->Property().align = CFontProperty::kAlignEqualize;
    single->PrintText("あ");
    single->Layout();
    EXPECT_FLOAT_EQ(single->Lines()[0]->blocks[0]->x, 0);
}

TEST_F(TextLayerTest, EmptyLinesAreAsTallAsTextLines) {
    m_layer->Property().style = CFontProperty::kStyleShadow;
    m_layer->PrintText("あ\n\nい");
    m_layer->Layout();
    const auto& lines = m_layer->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]->height, lines[0]->height);
    EXPECT_EQ(lines[1]->height, 8 + 24 + 2);
    EXPECT_EQ(lines[2]->GetTop(), 2 * lines[0]->height);
    EXPECT_EQ(m_layer->GetTextHeight(), 3 * lines[0]->height);
}

TEST_F(TextLayerTest, RubySpreadsTheNarrowerRow) {
    m_layer->Property().rubysize = 12;
    // Ruby of four 12-pixel kana over one 24-pixel kanji: the base is spread.
    ASSERT_GE(m_layer->AddUnit("漢", "かんじじ"), 0);
    const auto& wide = m_layer->Lines()[0]->blocks[0];
    ASSERT_EQ(wide->ruby.size(), 4u);
    const float U = wide->ruby[3]->x + wide->ruby[3]->advance;
    // The ruby row is wider, so it sets the block width U, and the single base glyph is centred at
    // (U − m_w) / 2.
    EXPECT_FLOAT_EQ(wide->width, U);
    EXPECT_GT(U, m_w);
    EXPECT_FLOAT_EQ(wide->base[0]->x, (U - m_w) / 2);
    EXPECT_EQ(wide->ruby[0]->y, 0);
    EXPECT_EQ(wide->base[0]->y, 12);

    // One ruby character over two kanji: the ruby is spread.
    ASSERT_GE(m_layer->AddUnit("漢字", "か"), 0);
    const auto& narrow = m_layer->Lines()[0]->blocks[1];
    EXPECT_FLOAT_EQ(narrow->width, 2 * m_w);
    EXPECT_EQ(narrow->base[1]->x, m_w);
    // Here the base is wider, so the block is 2 × m_w and the one ruby glyph is centred over it.
    EXPECT_FLOAT_EQ(narrow->ruby[0]->x, (2 * m_w - narrow->ruby[0]->advance) / 2);
    // Ordinals count ruby characters too.
    EXPECT_EQ(narrow->base[0]->ordinal, 5);
    EXPECT_EQ(narrow->ruby[0]->ordinal, 7);
}

TEST_F(TextLayerTest, ClearPageOnAnEmptyPageDoesNothingAndKeepsAnOpenIndentation) {
    // Clearing an empty page keeps its one empty line and moves nothing to OutgoingLines.
    m_layer->ClearPageNow();
    EXPECT_EQ(m_layer->Lines().size(), 1u);
    EXPECT_TRUE(m_layer->OutgoingLines().empty());

    m_layer->SetIndent({{"「", "」"}}, 0, false);
    m_layer->PrintText("「あい");
    // The filled line moves to OutgoingLines and the count resets to 0. The quote is still open,
    // so the new page's only line begins with a spacer.
    m_layer->ClearPage({CTextLayer::CTweenInfo{CTextLayer::kTweenAlpha, false, 0, -1, 300, 0, false, 0, true}});
    EXPECT_EQ(m_layer->OutgoingLines().size(), 1u);
    EXPECT_EQ(m_layer->CharacterCount(), 0);
    ASSERT_EQ(m_layer->Lines().size(), 1u);
    EXPECT_EQ(LineTexts(*m_layer), (Lines{"_"}));
    // Without a tween manager the outgoing glyphs take their end values at once.
    EXPECT_FLOAT_EQ(m_layer->OutgoingLines()[0]->blocks[1]->base[0]->GetAlpha(), 0);
}

TEST_F(TextLayerTest, ShowTextDelaysCharactersByTheirOrder) {
    struct CStarted {
        IDisplayObject* target;
        float from;
        float to;
        int delay;
    };
    std::vector<CStarted> started;
    CTextLayer::CTweenHooks hooks;
    // The hook records each start and returns a handle. running always answers true, so the show
    // never counts as done.
    hooks.start = [&](IDisplayObject& target, int, float from, float to, int, int, int delay) {
        started.push_back({&target, from, to, delay});
        return static_cast<int>(started.size());
    };
    hooks.running = [&](int) { return true; };
    m_layer->SetTweenHooks(hooks);
    m_layer->PrintText("あいう");
    m_layer->ShowText({CTextLayer::CTweenInfo{CTextLayer::kTweenAlpha, false, 0, -1, 100, 50, false, 0, false}}, false);
    ASSERT_EQ(started.size(), 3u);
    // Delays grow with character order: 0, 50, 100 for the step of 50 given here.
    EXPECT_EQ(started[2].delay, 100);
    EXPECT_FLOAT_EQ(started[0].from, 0);
    EXPECT_FLOAT_EQ(started[0].to, 1);
    EXPECT_FLOAT_EQ(started[0].target->GetAlpha(), 0); // the start value is applied at once
    EXPECT_FALSE(m_layer->IsShowDone());
    EXPECT_EQ(m_layer->DisplayedCount(), 3);

    // Continuing shows only the new characters, counted from 0 again.
    m_layer->PrintText("え");
    // With continue set, only the newly printed "え" is shown, at order 0. A left tween of 10
    // starts 10 away from the end value.
    m_layer->ShowText({CTextLayer::CTweenInfo{CTextLayer::kTweenLeft, true, 0, 10, 100, 50, false, 0, false}}, true);
    ASSERT_EQ(started.size(), 4u);
    EXPECT_EQ(started[3].delay, 0);
    EXPECT_FLOAT_EQ(started[3].from, started[3].to + 10);
}

TEST_F(TextLayerTest, RandomDelaysAreAPermutationOfTheOrder) {
    std::vector<int> delays;
    CTextLayer::CTweenHooks hooks;
    hooks.start = [&](IDisplayObject&, int, float, float, int, int, int delay) {
        delays.push_back(delay);
        return 0;
    };
    m_layer->SetTweenHooks(hooks);
    m_layer->PrintText("あいうえおかきくけこ");
    // With the random flag, the delays are the ordinal delays (order × 10) shuffled, so sorting
    // them must give 0, 10, …, 90, each exactly once.
    m_layer->ShowText({CTextLayer::CTweenInfo{CTextLayer::kTweenAlpha, false, 0, -1, 100, 10, true, 0, false}}, false);
    std::sort(delays.begin(), delays.end());
    std::vector<int> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back(i * 10);
    EXPECT_EQ(delays, expected);
}

TEST_F(TextLayerTest, ClonesAreDeepCopies) {
    m_layer->Property().width = 2 * m_w;
    m_layer->PrintText("あいう");
    // Clone(true) copies the lines and glyph objects but shares the rendered surfaces; later
    // printing on the clone leaves the original unchanged.
    auto clone = std::dynamic_pointer_cast<CTextLayer>(m_layer->Clone(true));
    ASSERT_TRUE(clone);
    EXPECT_EQ(LineTexts(*clone), LineTexts(*m_layer));
    const auto& original = m_layer->Lines()[0]->blocks[0]->base[0];
    const auto& copied = clone->Lines()[0]->blocks[0]->base[0];
    ASSERT_TRUE(copied->glyph);
    EXPECT_NE(copied->glyph, original->glyph);
    EXPECT_EQ(copied->glyph->GetSurface(), original->glyph->GetSurface());
    clone->PrintText("え");
    EXPECT_EQ(clone->CharacterCount(), 4);
    EXPECT_EQ(m_layer->CharacterCount(), 3);
    EXPECT_EQ(LineTexts(*m_layer), (Lines{"あい", "う"}));
}

using COneBlockPtr = const CTextLayer::COneBlock*;

TEST_F(TextLayerTest, ClickWaitGlyphFollowsTheTextOrStartsTheNextLine) {
    auto glyph = std::make_shared<CDisplayObject>();
    m_layer->SetGlyph(glyph);
    // An empty layer hangs the click-wait glyph on its empty line at 0,0.
    EXPECT_EQ(m_layer->Lines()[0]->attached, glyph); // an empty line takes it at 0,0

    m_layer->Property().width = 3 * m_w;
    m_layer->PrintText("あい");
    m_layer->SetGlyph(glyph);
    EXPECT_FALSE(m_layer->Lines()[0]->attached);
    COneBlockPtr last = m_layer->Lines()[0]->blocks[1].get();
    EXPECT_EQ(last->attached, glyph);
    // After text, the glyph hangs on the last block, just after it: its left equals that block's
    // width.
    EXPECT_EQ(glyph->GetLeft(), last->width);

    // Hanging off: a full line sends the glyph below the first block.
    m_layer->Property().hung = false;
    m_layer->PrintText("う");
    auto wide = std::make_shared<CImageLayer>();
    auto surface = std::make_shared<CSurface>();
    ASSERT_FALSE(surface->Create(10, 10, kFormatAlpha, false));
    wide->SetSurface(surface);
    // "う" fills the 3 × m_w line, and with hung false nothing may stick out. The 10-pixel image
    // glyph therefore goes below the first block, at that block's height.
    m_layer->SetGlyph(wide);
    EXPECT_FALSE(last->attached);
    const auto& first = m_layer->Lines()[0]->blocks[0];
    EXPECT_EQ(first->attached, wide);
    EXPECT_TRUE(first->attachedBelow);
    EXPECT_EQ(wide->GetTop(), first->height);
}

TEST_F(TextLayerTest, LayoutStacksLinesAndCentresTheEntireAnchor) {
    m_layer->Property().left = 100;
    m_layer->Property().top = 50;
    m_layer->Property().width = 4 * m_w;
    m_layer->Property().vertical = true;
    m_layer->PrintText("あいうえおか");
    m_layer->Layout();
    const auto& lines = m_layer->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]->GetLeft(), 100);
    EXPECT_EQ(lines[1]->GetTop(), 50 + lines[0]->height);
    EXPECT_EQ(lines[1]->GetAnchorY(), -lines[0]->height); // every line turns about the text origin
    EXPECT_EQ(lines[0]->GetRotate(), 90);
    // The entire anchor x is half the 4 × m_w width, 2 × m_w.
    EXPECT_FLOAT_EQ(m_layer->EntireAnchorX(), 2 * m_w);
    EXPECT_FLOAT_EQ(m_layer->EntireAnchorY(), lines[0]->height);
    const auto& block = lines[1]->blocks[1];
    // A block's anchor x is the entire anchor x minus the block's left, 2 × m_w − m_w.
    EXPECT_FLOAT_EQ(block->GetAnchorX(), 2 * m_w - m_w);
    EXPECT_FLOAT_EQ(block->GetLeft(), m_w);
    EXPECT_TRUE(m_layer->IsLayoutValid());
}

TEST(FontProperty, ParametersTextFormAndSavedForm) {
    // A new property starts with the default face shown below.
    CFontProperty property(kCharCodeUtf8);
    EXPECT_EQ(property.face, "ＭＳ ゴシック");
    property.Apply({{"left", "10.5"},
                    {"entirealpha", "51"},
                    {"xscale", "150"},
                    {"size", "300"},
                    {"color", "0xff8000"},
                    {"style", "bold,outline_shadow,bogus"},
                    {"align", "right"},
                    {"layermode", "screen"},
                    {"hung", "0"},
                    {"face", "IPAGothic"}});
    EXPECT_FLOAT_EQ(property.left, 10.5f);
    // entirealpha is given out of 255: 51 / 255 = 0.2. size keeps only the low byte: 300 & 0xFF =
    // 44. In style, "outline_shadow" sets two flags and the unknown "bogus" is ignored.
    EXPECT_FLOAT_EQ(property.entirealpha, 0.2f);
    EXPECT_EQ(property.size, 300 & 0xFF);
    EXPECT_EQ(property.color, 0xFF8000u);
    EXPECT_EQ(property.style, CFontProperty::kStyleBold | CFontProperty::kStyleShadow | CFontProperty::kStyleOutline);
    // Unknown align and layermode values leave the earlier values; "screen" is stored as 4.
    property.Apply({{"align", "middle"}, {"layermode", "nonsense"}});
    EXPECT_EQ(property.align, CFontProperty::kAlignRight);
    EXPECT_EQ(property.layermode, 4);

    const std::string text = property.ToText();
    EXPECT_EQ(text.rfind("font,left,10.5,top,0,width,640,height,480,entirealpha,51,", 0), 0u) << text;
    EXPECT_NE(text.find(",xscale,150,"), std::string::npos);
    EXPECT_NE(text.find(",color,0xFF8000,shadowcolor,0x0,"), std::string::npos);
    // ToText writes style as one field with escaped commas, in the order shadow, outline, bold,
    // whatever the input order.
    EXPECT_NE(text.find(",hung,0,layermode,screen,align,right,style,shadow\\,outline\\,bold"), std::string::npos)
        << text;

    CSerializer writer;
    writer.WriteObject(property);
    CFontProperty restored(kCharCodeUtf8);
    CSerializer reader;
    // A keyed serializer round trip must restore exactly the same text form.
    ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
    reader.ReadObject(restored);
    EXPECT_EQ(restored.ToText(), text);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

TEST(LayoutReport, MarkupPrintsLineFeedsAndRubyAndDescribesTheLayout) {
    const std::string file = test::InstalledFontFile("IPAGothic");
    if (file.empty())
        GTEST_SKIP() << "IPAGothic is not installed";
    SetProcessCharCode(kCharCodeUtf8);
    auto renderer = std::make_shared<CFontRenderer>(
        std::vector<std::shared_ptr<CFont>>{std::make_shared<CFreeTypeFont>()}, nullptr);
    CTextLayer layer(renderer, nullptr);
    layer.Property().face = layer.Property().rubyface = file;
    // Markup handles line feeds and ruby tags. The result 6 counts "あ", "漢", the two ruby
    // characters "か" and "ん", '"' and "x"; the line feed is not counted.
    const int result = PrintMarkup(layer, "あ\n[ruby text=かん]漢[/ruby]\"x");
    EXPECT_EQ(result, 6);
    const std::string json = LayoutJson(layer, result);
    // LayoutJson lists lines with top, height, width and blocks. The first line is 32 pixels high,
    // so the second line's top is 32.
    EXPECT_EQ(json.rfind("{\"lines\":[{\"top\":0,\"height\":32,\"width\":24,\"blocks\":[{\"x\":0,\"y\":0,"
                         "\"width\":24,\"height\":32,\"text\":\"あ\",\"ruby\":\"\"}]},{\"top\":32,",
                         0),
              0u)
        << json;
    EXPECT_NE(json.find("\"text\":\"漢\",\"ruby\":\"かん\""), std::string::npos) << json;
    // The printed quote character is escaped in the JSON text.
    EXPECT_NE(json.find("\"text\":\"\\\"\""), std::string::npos) << json;
    EXPECT_EQ(json.substr(json.size() - 13), "],\"result\":6}");
}

} // namespace
} // namespace velmora
