// The message tags in the running engine: printing with text tweens and click waits, pages and overflow, fonts,
// message layers, click-wait glyphs, links and the var operations on message layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "app/EngineAssembly.h"
#include "app/EngineDisplay.h"
#include "display/LayerInput.h"
#include "display/VelmoraLayer.h"
#include "file/CharCode.h"
#include "render/Surface.h"
#include "render/software/GdiRenderer.h"
#include "script/Velmora.h"
#include "script/VelmoraParser.h"
#include "support/EngineCapture.h"
#include "support/HeadlessScreen.h"
#include "text/MessageLayers.h"

namespace velmora {
namespace {

// A role (0 advance, 3 hide, 4 show) is decided in the frame after Press().
class CTestInput : public IInputService {
public:
    // Drives the message tags through a full engine assembly on a headless 320x240 screen, with a
    // clock controlled by the test. Each script is parsed, stored under a fresh name, jumped to
    // and advanced by Step. CTestInput makes a role press visible to the engine only at the
    // following Update. CTestMouse feeds the mouse position and left clicks to image layers.
    // Assertions read the message layer's lines, blocks and characters, the engine status and
    // variables, the captured log, nodes of the layer tree and the rendered screen. Every test
    // skips when IPAGothic is not installed.
    void Press(int role = 0) { m_pressed = role; }
    void Update() override {
        // Update moves the pending press into m_decided and clears the pending value, so a press
        // is decided during exactly one frame.
        m_decided = m_pressed;
        m_pressed = -1;
    }
    bool IsRoleDecided(int role) override { return role == m_decided; }
    // Nothing is ever held or pushed, and every key query answers false, so only roles reach the
    // engine.
    bool IsRoleHeld(int) override { return false; }
    bool IsKeyDecided(int) override { return false; }
    bool IsKeyPushed(int) override { return false; }
    void SetLongPressDetection(bool) override {}
    void ResetKeyConfig() override {}

private:
    // -1 matches no role, so nothing is decided until Press is called.
    int m_pressed = -1;
    int m_decided = -1;
};

// The mouse as image layers see it.
class CTestMouse : public ILayerInput {
public:
    // The pointer starts off screen, so no link is hovered until a test moves it.
    TPoint<float> point{-100, -100};
    bool clicked = false;
    TPoint<float> GetMousePoint() const override { return point; }
    bool IsHeld(int) const override { return false; }
    bool IsPressed(int) const override { return false; }
    // Only the left button clicks, and it stays clicked every frame until the test clears the
    // flag.
    bool IsClicked(int key) const override { return clicked && key == kKeyLeftButton; }
};

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
// Every printing script starts with this prefix: the default face at size 24, with message layer m
// made current.
constexpr const char* kFontSetup = "[fontdefault face=IPAGothic size=24][chgmsg id=m]";

class MessageTagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::InstalledFontFile("IPAGothic").empty())
            GTEST_SKIP() << "IPAGothic is not installed";
        SetProcessCharCode(kCharCodeUtf8);
        CAssemblyOptions options;
        options.stage.width = kScreenWidth;
        options.stage.height = kScreenHeight;
        // The assembly uses the headless screen's platform and window. m_screen is declared before
        // m_assembly, so it is built first and destroyed after the assembly.
        m_assembly = CEngineAssembly::Create(m_screen.Platform(), m_screen.Window(), nullptr, options);
        ASSERT_NE(m_assembly, nullptr);
        m_engine = &m_assembly->Engine();
        m_display = &m_assembly->Display();
        // Captured log lines collect in m_lines, where LoggedContaining searches them.
        test::CaptureLog(*m_engine, m_lines, 3);
        // Roles decided by the test instead of the devices.
        m_engine->SetInput(&m_input);
        m_messages = &m_assembly->Messages();
        m_mouse = std::make_shared<CTestMouse>();
        // Layer input is installed globally, so TearDown clears it before the fixture's mouse is
        // released.
        SetLayerInput(m_mouse);
    }
    void TearDown() override {
        // m_engine stays null when SetUp skipped, so only the input reset is guarded. The global
        // layer input is cleared in either case.
        SetLayerInput(nullptr);
        if (m_engine)
            m_engine->SetInput(nullptr);
    }

    // Parses the script, puts the caret at its start and runs one frame.
    void Run(const std::string& script) {
        // A fresh name each time: the cache keeps the first script stored under a name.
        const std::string name = "t" + std::to_string(++m_runs) + ".iet";
        m_engine->Scripts().Store(name,
                                  std::make_shared<CParsedScript>(CVelmoraParser::ParseText(script, kCharCodeUtf8)));
        // Jump returns false on success. The single Frame afterwards lets the script run until its
        // first wait or stop.
        ASSERT_FALSE(m_engine->Jump(name, ""));
        Frame();
    }
    void Frame(std::uint32_t step = 16) {
        // The clock only moves forward by the step. Tests that need exact times set m_now and call
        // Step themselves.
        m_now += step;
        m_engine->Step(m_now);
    }
    void Click() {
        m_input.Press();
        Frame();
    }
    // Executes one block directly, as a handler run would.
    void Execute(const std::string& text) {
        // Parsed as UTF-8 like Run. The blocks run back to back with no frame between them.
        const CParsedScript parsed = CVelmoraParser::ParseText(text, kCharCodeUtf8);
        for (const CScriptBlock& block : parsed.m_blocks)
            m_engine->Execute(block, false);
    }

    // The named layer must exist, because the result of Find is dereferenced without a check.
    CLinkableTextLayer& Layer(const std::string& name = "m") { return *m_messages->Find(name)->layer; }
    // The texts of the blocks of each line.
    std::vector<std::string> LineTexts(const std::string& name = "m") {
        std::vector<std::string> lines;
        for (const auto& line : Layer(name).Lines()) {
            std::string text;
            for (const auto& block : line->blocks)
                text += block->spacer ? "_" : block->text;
            lines.push_back(text);
        }
        return lines;
    }
    CTextLayer::COneChar& Char(int line, int block, const std::string& name = "m") {
        // Returns the first base character of the block, which is what the alpha and highlight
        // checks inspect.
        return *Layer(name).Lines()[line]->blocks[block]->base[0];
    }
    bool LoggedContaining(const std::string& text) const {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::string Variable(const std::string& name) {
        const CVariant* value = m_engine->Variables().Find(name);
        // Unset variables read as "(unset)", which tests compare against to prove that a handler
        // did not run.
        return value ? value->AsString() : std::string("(unset)");
    }
    // This is null when the root has no child of that name, as when a homing glyph is taken out of
    // the tree.
    std::shared_ptr<CLayerSet> Node(const std::string& name) { return m_display->Stage().GetRoot()->GetChild(name); }

    CVelmora* m_engine = nullptr;
    test::CHeadlessScreen m_screen{kScreenWidth, kScreenHeight};
    std::unique_ptr<CEngineAssembly> m_assembly;
    CEngineDisplay* m_display = nullptr;
    CMessageLayers* m_messages = nullptr;
    CTestInput m_input;
    std::shared_ptr<CTestMouse> m_mouse;
    std::vector<std::string> m_lines;
    std::uint32_t m_now = 0;
    int m_runs = 0;
};

using Lines = std::vector<std::string>;

TEST_F(MessageTagsTest, PrintedTextFadesInPerCharacterAndTheFirstClickCompletesIt) {
    // The scetween applies to each printed character: alpha starts 255 lower and rises over 300
    // ms, each character starting 30 ms after the one before. The @ stops printing, so the first
    // frame ends in a click wait.
    Run(std::string(kFontSetup) +
        "[scetween mode=add type=in param=alpha diff=-255 time=300 delay=30]あいう@[print data=え]");
    ASSERT_EQ(m_engine->Status(), kStatusClickWait);
    EXPECT_EQ(LineTexts(), (Lines{"あいう"}));
    EXPECT_FLOAT_EQ(Char(0, 0).GetAlpha(), 0.0f);
    // The text does not count as shown while its characters are still fading in.
    EXPECT_FALSE(m_messages->IsTextShown());

    // The tweens start at the first tick after "@" (t = 32): character k begins 30 k ms later and lasts 300 ms.
    Frame(16);
    // At t = 182, character 0 is 150/300 = 0.5 of the way, character 1 is 120/300 = 0.4 and
    // character 2 is 90/300 = 0.3, so the rise is linear.
    m_now = 32 + 150;
    m_engine->Step(m_now);
    EXPECT_NEAR(Char(0, 0).GetAlpha(), 0.5f, 1e-4);
    EXPECT_NEAR(Char(0, 1).GetAlpha(), 0.4f, 1e-4);
    EXPECT_NEAR(Char(0, 2).GetAlpha(), 0.3f, 1e-4);
    // At t = 362, character 1 has run its full 300 ms, while character 2 still has 30 ms to go.
    m_now = 32 + 30 + 300;
    m_engine->Step(m_now);
    EXPECT_FLOAT_EQ(Char(0, 1).GetAlpha(), 1.0f);
    EXPECT_LT(Char(0, 2).GetAlpha(), 1.0f);

    // The first click finishes every tween and sets s.clickskip, but the click wait remains. Only
    // the second click passes the @ and prints え.
    Click();
    EXPECT_EQ(m_engine->Status(), kStatusClickWait);
    EXPECT_TRUE(m_messages->IsTextShown());
    EXPECT_FLOAT_EQ(Char(0, 2).GetAlpha(), 1.0f);
    EXPECT_EQ(Variable("s.clickskip"), "1");

    Click();
    EXPECT_EQ(LineTexts(), (Lines{"あいうえ"}));
}

TEST_F(MessageTagsTest, RpClearsThePageAndTheNextTextStartsOnIt) {
    // [rp] drops あいう and え starts the fresh page, then [rt] puts お on a second line. Two
    // characters remain, and no lines are left in OutgoingLines.
    Run(std::string(kFontSetup) + "あいう[rp]え[rt]お");
    EXPECT_EQ(LineTexts(), (Lines{"え", "お"}));
    EXPECT_EQ(Layer().CharacterCount(), 2);
    EXPECT_TRUE(Layer().OutgoingLines().empty());
}

TEST_F(MessageTagsTest, OverflowingPrintWaitsAndContinuesOnANewPage) {
    // Three characters per line and room for one line.
    Run(std::string(kFontSetup) + "[font width=80 height=40]あいうえお[print data=か]");
    EXPECT_EQ(m_engine->Status(), kStatusClickWait);
    EXPECT_EQ(LineTexts()[0], "あいう");
    EXPECT_EQ(Layer().CharacterCount(), 3);
    EXPECT_EQ(Variable("s.overflowed"), "1");
    EXPECT_TRUE(LoggedContaining("メッセージレイヤーがあふれました。(えお)"));
    const auto* page = m_messages->Recorder().PageInProgress("m");
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->blocks.empty());
    EXPECT_EQ(page->blocks.back().GetParam("data"), "あいう");

    // After the click, the leftover えお opens a new page and the pending print of か follows it, so
    // the page record holds exactly two blocks.
    Click();
    EXPECT_EQ(LineTexts(), (Lines{"えおか"}));
    page = m_messages->Recorder().PageInProgress("m");
    ASSERT_EQ(page->blocks.size(), 2u);
    EXPECT_EQ(page->blocks[0].GetParam("data"), "えお");
}

TEST_F(MessageTagsTest, OverflowingRubyIsPrintedWholeOnTheNextPage) {
    // A ruby and its base are printed as one unit. 漢字 does not fit after あい, so the whole ruby
    // moves to the next page, and the ruby stays open across the wait.
    Run(std::string(kFontSetup) + "[font width=80 height=40]あい[ruby text=かんじ]漢字[/ruby]う");
    EXPECT_EQ(m_engine->Status(), kStatusClickWait);
    EXPECT_EQ(LineTexts()[0], "あい");
    EXPECT_TRUE(m_messages->Ruby().open);
    Click();
    EXPECT_EQ(LineTexts(), (Lines{"漢字う"}));
    // The block carries three ruby characters, one for each character of かんじ.
    EXPECT_EQ(Layer().Lines()[0]->blocks[0]->ruby.size(), 3u);
    EXPECT_FALSE(m_messages->Ruby().open);
}

TEST_F(MessageTagsTest, AutoModeShowsTheIndicatorOfTheCurrentLayer) {
    // The icon starts hidden. SetAutoMode shows it because [automode layer=icon] named it, and
    // allow=0 turns auto mode off and hides the icon again.
    Run(std::string(kFontSetup) + "[lyc id=icon width=8 height=8 color=0xFFFFFF][lyprop id=icon visible=0]" +
        "[automode layer=icon][stop]");
    m_display->Stage().Flip(); // shows the edit page
    ASSERT_FALSE(Node("icon")->GetVisible());
    m_engine->SetAutoMode(true, false);
    EXPECT_TRUE(m_engine->SwitchState().autoMode);
    EXPECT_TRUE(Node("icon")->GetVisible());
    Execute("[automode allow=0]");
    EXPECT_FALSE(m_engine->SwitchState().autoMode);
    EXPECT_FALSE(Node("icon")->GetVisible());
}

TEST_F(MessageTagsTest, FontTagsNestAndAnUnmatchedEndIsReported) {
    // Font tags push onto a stack unless stack=0 is given, which changes the top entry in place.
    // 30 and 20 are pushed, then 20 becomes 18. Each [/font] pops one level: first to 30, then to
    // the default 24. A third [/font] has nothing to pop, so it is logged and the size is
    // unchanged.
    Run(std::string(kFontSetup) + "[font size=30][font size=20][font size=18 stack=0]");
    EXPECT_EQ(Layer().Property().size, 18);
    Execute("[/font]");
    EXPECT_EQ(Layer().Property().size, 30);
    EXPECT_FALSE(LoggedContaining("対になるfontタグが見つかりません。"));
    Execute("[/font]");
    EXPECT_EQ(Layer().Property().size, 24);
    Execute("[/font]");
    EXPECT_EQ(Layer().Property().size, 24);
    EXPECT_TRUE(LoggedContaining("[/font] 対になるfontタグが見つかりません。"));

    // [fontinit] resets to the default and empties the stack, so the following [/font] leaves 24.
    Execute("[font size=40][fontinit]");
    EXPECT_EQ(Layer().Property().size, 24);
    Execute("[/font]");
    EXPECT_EQ(Layer().Property().size, 24);
}

TEST_F(MessageTagsTest, ChgmsgStacksLayersAndDrawsRandomNames) {
    // Layer b, made current by layered=1, pushes a onto the chgmsg stack, and [/chgmsg] pops back
    // to a. The log still records the change to b.
    Run("[chgmsg id=a][chgmsg id=b layered=1][/chgmsg]");
    EXPECT_EQ(m_messages->CurrentName(), "a");
    EXPECT_EQ(Variable("s.current_message_layer"), "a");
    EXPECT_TRUE(LoggedContaining("メッセージレイヤーが b に変更されました。"));
    // b is drawn through the layer tree, a by the screen's message layers.
    ASSERT_NE(Node("b"), nullptr);
    EXPECT_TRUE(m_display->Stage().GetMessageLayers().at("b").inTree);
    // Layer tags on the node change the message layer itself.
    Execute("[lyprop id=b left=7]");
    EXPECT_FLOAT_EQ(Layer("b").GetLeft(), 7);
    EXPECT_FALSE(m_display->Stage().GetMessageLayers().at("a").inTree);

    // Popping past a leaves the current name empty, and the next unmatched [/chgmsg] logs that
    // empty name, hence the double space.
    Execute("[/chgmsg]");
    EXPECT_EQ(m_messages->CurrentName(), "");
    Execute("[/chgmsg]");
    EXPECT_TRUE(LoggedContaining("対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは  です。"));

    // With a fixed seed, [chgmsg] without an id draws a decimal name no greater than 65535,
    // creates that layer, and pushes the previous empty name.
    m_engine->SeedRandom(7);
    Execute("[chgmsg]");
    const std::string name = m_messages->CurrentName();
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }));
    EXPECT_LE(std::stoi(name), 65535);
    EXPECT_NE(m_messages->Find(name), nullptr);
    EXPECT_EQ(m_messages->ChgmsgStack(), std::vector<std::string>{""});
}

TEST_F(MessageTagsTest, GlyphShownForClickAndPageWaits) {
    struct Case {
        const char* glyph;
        const char* clickGlyph;
        const char* pageGlyph;
    };
    // Without rplayer, the page wait reuses the click glyph g. With rplayer=h, the wait before
    // [rp] shows h instead.
    const Case cases[] = {
        {"[glyph layer=g]", "g", "g"},
        {"[glyph layer=g rplayer=h]", "g", "h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyph);
        Run(std::string(kFontSetup) + "[lyc id=g width=8 height=8 color=0xFF0000][lyc id=h width=8 height=8 " +
            "color=0x00FF00]" + c.glyph + "あ@い@[rp]う@");
        // One more frame lets the click-wait glyph appear after the @ stops printing.
        Frame();
        EXPECT_EQ(m_messages->ShownGlyph(), c.clickGlyph);
        EXPECT_TRUE(Node(c.clickGlyph)->GetVisible());
        // The click passes the first @. い then stops at the second @, which comes just before
        // [rp], so the page glyph is shown there.
        Click();
        Frame();
        EXPECT_EQ(m_messages->ShownGlyph(), c.pageGlyph);
        Click();
        // Right after the click passes that wait, no glyph is shown and the page glyph is hidden.
        // The two clicks after it run the script past its remaining waits before the next case.
        EXPECT_EQ(m_messages->ShownGlyph(), "");
        EXPECT_FALSE(Node(c.pageGlyph)->GetVisible());
        Click();
        Click();
    }
}

TEST_F(MessageTagsTest, HomingGlyphFollowsTheEndOfTheText) {
    // The glyph is already on screen (flipped) when the wait takes it out of the tree.
    Run(std::string(kFontSetup) + "[lyc id=g width=8 height=8 color=0xFF0000][flip]" +
        "[glyph layer=g homing=1 left=2 top=3]あいう@え@");
    Frame();
    ASSERT_EQ(m_messages->ShownGlyph(), "g");
    EXPECT_EQ(Node("g"), nullptr);
    EXPECT_EQ(m_display->Stage().GetRoot()->GetShownChildren().count("g"), 0u);
    const auto& last = Layer().Lines()[0]->blocks[2];
    ASSERT_NE(last->attached, nullptr);
    // The glyph's left is the character's width plus left=2, so it sits just past the right edge
    // of う.
    EXPECT_FLOAT_EQ(last->attached->GetLeft(), last->width + 2);
    EXPECT_FLOAT_EQ(last->attached->GetTop(), 3);

    Click();
    EXPECT_EQ(last->attached, nullptr);
    ASSERT_NE(Node("g"), nullptr);
    Frame();
    const auto& moved = Layer().Lines()[0]->blocks[3];
    ASSERT_NE(moved->attached, nullptr);
    EXPECT_FLOAT_EQ(moved->attached->GetLeft(), moved->width + 2);
}

TEST_F(MessageTagsTest, LinkAcrossALineBreakHighlightsAsOneAndRunsItsHandler) {
    // [font width=80] allows three characters per line, so the first link spans いう on line one and
    // えお on line two. Each of its four characters gets a highlight, and hovering any of them
    // pulses them all.
    Run(std::string(kFontSetup) +
        "[font width=80]あ[link label=target]いう[rt]えお[/link]か[link label=other]き[/link][stop]\n"
        "*target\n[var name=t.hit data=1][stop]\n*other\n[var name=t.other data=1][stop]\n");
    ASSERT_EQ(m_engine->Status(), kStatusStopped);
    EXPECT_EQ(LineTexts(), (Lines{"あいう", "えおか", "き"}));
    ASSERT_EQ(Layer().Links().size(), 2u);
    const auto& chars = Layer().Links()[0]->Chars();
    ASSERT_EQ(chars.size(), 4u);
    for (const auto* character : chars)
        ASSERT_NE(character->highlight, nullptr);
    auto& first = static_cast<CLinkableTextLayer::CLinkableOneChar&>(Char(0, 1));
    auto& other = static_cast<CLinkableTextLayer::CLinkableOneChar&>(Char(2, 0));
    auto& plain = static_cast<CLinkableTextLayer::CLinkableOneChar&>(Char(0, 0));
    EXPECT_EQ(plain.highlight, nullptr);

    // Over "え" on the second line: the whole link pulses, the first line included.
    m_mouse->point = {12, 32 + 20};
    Frame();
    // The pulse starts at the next tick.
    Frame();
    // The pulse rises from 0 toward 0.5, so 100 ms in, its alpha lies between the two.
    Frame(100);
    EXPECT_TRUE(Layer().Links()[0]->IsHovered());
    EXPECT_GT(first.highlight->GetAlpha(), 0.0f);
    EXPECT_LE(first.highlight->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(other.highlight->GetAlpha(), 0.0f);
    // Moving to the next character of the link keeps the pulse running.
    const int tween = first.highlightTween;
    m_mouse->point = {36, 32 + 20};
    Frame();
    EXPECT_EQ(first.highlightTween, tween);

    // The click flag is set for one frame only, so the handler runs once. It jumps to *target,
    // which sets t.hit and stops, and the highlight falls back to 0.
    m_mouse->clicked = true;
    Frame();
    m_mouse->clicked = false;
    EXPECT_EQ(Variable("t.hit"), "1");
    EXPECT_EQ(m_engine->Status(), kStatusStopped);
    EXPECT_FLOAT_EQ(first.highlight->GetAlpha(), 0.0f);

    // The other link does not react until linkenable.
    m_mouse->point = {12, 64 + 20};
    m_mouse->clicked = true;
    Frame();
    m_mouse->clicked = false;
    EXPECT_EQ(Variable("t.other"), "(unset)");
    // After this, a click on the same spot reaches the second link and runs *other.
    Execute("[linkenable]");
    m_mouse->clicked = true;
    Frame();
    m_mouse->clicked = false;
    EXPECT_EQ(Variable("t.other"), "1");
}

TEST_F(MessageTagsTest, LeavingALinkLetsThePulseFinishAtZero) {
    // Once the mouse leaves, the pulse is not cut short: ten 100 ms frames give it time to settle
    // at exactly zero.
    Run(std::string(kFontSetup) + "[link label=x]あい[/link][stop]");
    auto& character = static_cast<CLinkableTextLayer::CLinkableOneChar&>(Char(0, 0));
    m_mouse->point = {12, 20};
    Frame();
    Frame();
    Frame(600); // past the top of the first rise: on the way down
    ASSERT_TRUE(Layer().Links()[0]->IsHovered());
    const float falling = character.highlight->GetAlpha();
    EXPECT_GT(falling, 0.0f);
    EXPECT_LT(falling, 0.5f);
    m_mouse->point = {-100, -100};
    Frame();
    EXPECT_FALSE(Layer().Links()[0]->IsHovered());
    for (int i = 0; i < 10; ++i)
        Frame(100);
    EXPECT_FLOAT_EQ(character.highlight->GetAlpha(), 0.0f);
}

TEST_F(MessageTagsTest, ScreenDrawsMessageLayersOutsideTheTreeAndTreeLayersAfterAFlip) {
    // Layer m is not layered, so the screen draws it outside the tree and its squares at top 10
    // show at once. The layered layer t is a tree node and stays invisible until Flip shows the
    // edit page.
    Run(std::string(kFontSetup) + "[font left=10 top=10 color=0xFFFFFF]■■[chgmsg id=t layered=1]" +
        "[font left=10 top=100 color=0xFFFFFF]■■[stop]");
    CSurface frame;
    ASSERT_FALSE(frame.Create(kScreenWidth, kScreenHeight, kFormatOpaque, false));
    // White pixels in a band of the screen.
    auto whiteIn = [&](int top, int bottom) {
        m_display->Draw();
        m_display->Renderer().CaptureScreen(frame);
        int count = 0;
        frame.Lock();
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                count += frame.GetLine(y)[std::size_t(x) * 4 + 1] > 200 ? 1 : 0;
        frame.Unlock();
        return count;
    };
    EXPECT_GT(whiteIn(10, 50), 200);
    // The band between the two texts stays dark, so neither text spills into it.
    EXPECT_EQ(whiteIn(60, 90), 0);
    // The layered message layer is a node of the tree: it shows once the edit page is shown.
    EXPECT_EQ(whiteIn(100, 140), 0);
    m_display->Stage().Flip();
    EXPECT_GT(whiteIn(100, 140), 200);
}

TEST_F(MessageTagsTest, HidingTheWindowRunsTheHideListAndDisablesLinks) {
    // Role 3 hides the window. The status becomes hidden, the box in the hide list is hidden, the
    // zero-time hide tween drops the text alpha to 0, and link click handlers are removed. Role 4
    // restores all of these, and the 100 ms show tween fades the text back in.
    Run(std::string(kFontSetup) + "[lyc id=box width=8 height=8 color=0xFFFFFF][hide allow=1 window=box]" +
        "[scetween mode=add type=hide param=alpha diff=-255 time=0]" +
        "[scetween mode=add type=show param=alpha diff=-255 time=100]あ[link label=x]い[/link]@");
    auto& linked = static_cast<CLinkableTextLayer::CLinkableOneChar&>(Char(0, 1));
    ASSERT_NE(linked.highlight, nullptr);
    m_input.Press(3);
    Frame();
    ASSERT_EQ(m_engine->Status(), kStatusHidden);
    Frame();
    Frame();
    EXPECT_FALSE(Node("box")->GetVisible());
    EXPECT_FLOAT_EQ(Char(0, 0).GetAlpha(), 0.0f);
    EXPECT_FALSE(linked.highlight->GetEventHandler(kEventClick));

    m_input.Press(4);
    Frame();
    EXPECT_EQ(m_engine->Status(), kStatusClickWait);
    EXPECT_TRUE(Node("box")->GetVisible());
    EXPECT_TRUE(linked.highlight->GetEventHandler(kEventClick));
    Frame();
    // At 50 of the tween's 100 ms the alpha is partway. 100 ms later the tween has finished.
    Frame(50);
    EXPECT_GT(Char(0, 0).GetAlpha(), 0.0f);
    EXPECT_LT(Char(0, 0).GetAlpha(), 1.0f);
    Frame(100);
    EXPECT_FLOAT_EQ(Char(0, 0).GetAlpha(), 1.0f);
}

TEST_F(MessageTagsTest, ClearedPageEndsAnOpenLink) {
    // [rp] closes the link that [link] opened, so no link is recorded and い, now first on the
    // page, has no highlight.
    Run(std::string(kFontSetup) + "[link label=x]あ[rp]い");
    EXPECT_TRUE(Layer().Links().empty());
    EXPECT_FALSE(Layer().IsLinkOpen());
    EXPECT_EQ(static_cast<CLinkableTextLayer::CLinkableOneChar&>(Char(0, 0)).highlight, nullptr);
}

TEST_F(MessageTagsTest, VarOperationsReadTheMessageLayer) {
    // get_message_tags lists the page as tag,param,value entries, and the comma inside the printed
    // text is escaped with a backslash. allfont=1 adds one entry, 4 instead of 3, and the first
    // still starts with font. An unknown id leaves the variable unset.
    Run(std::string(kFontSetup) + "[font size=20]あ,い[rt][var name=t.w system=get_message_layer_width]" +
        "[var name=t.h system=get_message_layer_height][var name=t.tags system=get_message_tags id=m]" +
        "[var name=t.all system=get_message_tags id=m allfont=1][var name=t.none system=get_message_tags id=zz]");
    EXPECT_EQ(Variable("t.w"), std::to_string(static_cast<int>(Layer().GetTextWidth())));
    EXPECT_EQ(Variable("t.h"), std::to_string(static_cast<int>(Layer().GetTextHeight())));
    // Two 20-pixel characters plus the comma make the text wider than 40.
    EXPECT_GT(std::stoi(Variable("t.w")), 40);
    EXPECT_EQ(Variable("t.tags.size"), "3");
    EXPECT_EQ(Variable("t.tags.0"), "font,size,20");
    EXPECT_EQ(Variable("t.tags.1"), "print,data,あ\\,い");
    EXPECT_EQ(Variable("t.tags.2"), "rt");
    EXPECT_EQ(Variable("t.all.size"), "4");
    EXPECT_EQ(Variable("t.all.0").rfind("font,", 0), 0u);
    EXPECT_EQ(Variable("t.none.size"), "(unset)");
}

TEST_F(MessageTagsTest, RubyIsAddedAsOneUnitAndNestingIsReported) {
    // The nested [ruby] is refused and logged, which leaves its [/ruby] without a partner. The
    // outer かん stays on 漢字 as one block with two ruby characters.
    Run(std::string(kFontSetup) + "[ruby text=かん][ruby text=x]漢字[/ruby][/ruby]");
    EXPECT_TRUE(LoggedContaining("rubyタグは二重にできません。"));
    EXPECT_TRUE(LoggedContaining("対になるrubyタグが見つかりません。"));
    ASSERT_EQ(Layer().Lines()[0]->blocks.size(), 1u);
    EXPECT_EQ(Layer().Lines()[0]->blocks[0]->text, "漢字");
    EXPECT_EQ(Layer().Lines()[0]->blocks[0]->ruby.size(), 2u);
}

TEST_F(MessageTagsTest, ModeTagsSetTheEngineSwitches) {
    // Each mode tag writes its parameters into the engine switches. autoStopByStop is true without
    // being set, so its default holds.
    Run("[automode allow=1 syncse=a,b stopbyclick=0][skip allow=0 unread=1][alreadyread mode=0]"
        "[hide allow=1 window=x,y]");
    const CEngineSwitches& s = m_engine->SwitchState();
    EXPECT_TRUE(s.autoModeAllowed);
    EXPECT_EQ(s.autoModeChannels, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(s.autoStopByClick);
    EXPECT_TRUE(s.autoStopByStop);
    EXPECT_FALSE(s.skipAllowed);
    EXPECT_TRUE(s.skipUnreadAllowed);
    EXPECT_FALSE(s.alreadyReadTracking);
    EXPECT_TRUE(s.hideAllowed);
    EXPECT_EQ(s.hideLayers, (std::vector<std::string>{"x", "y"}));
}

} // namespace
} // namespace velmora
