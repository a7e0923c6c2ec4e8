// Backlog pages on screen: the replay of each recorded block kind into a text layer, page-by-page scrolling with
// its tween lists, and the scrollable layer's offsets, scroll maximum and shown pages.
#include "SaveTestSupport.h"

#include "save/BackLog.h"
#include "text/LinkableTextLayer.h"

#include <cstdio>

namespace velmora::test {
namespace {

// A message layer that writes down what it is asked to show, with the colour, size and top in force, instead of
// laying out glyphs.
class CTraceLayer : public CLinkableTextLayer {
public:
    // The trace is shared through a pointer so that clones write into the same list as the
    // original; by default, each layer gets a fresh list.
    explicit CTraceLayer(std::shared_ptr<std::vector<std::string>> trace = std::make_shared<std::vector<std::string>>())
        : CLinkableTextLayer(nullptr, nullptr), trace(std::move(trace)) {}

    // The text and its look go to the trace; the whole text counts as consumed.
    int PrintText(std::string_view text, std::string_view*) override {
        Note("print " + std::string(text));
        return static_cast<int>(text.size());
    }
    // Records the unit and its ruby joined by '/', so a ruby span shows up as one line, such as
    // "unit 漢字/かな".
    int AddUnit(std::string_view unit, std::string_view ruby) override {
        Note("unit " + std::string(unit) + "/" + std::string(ruby));
        return 1;
    }
    // Records whether blank lines were to be omitted, which separates the rt cases.
    void NewLine(bool skipIfEmpty) override { trace->push_back(skipIfEmpty ? "newline omit" : "newline"); }
    // Keeps the click action so a test can run it later and see which voice block it replays.
    void BeginLink(CAction action) override {
        trace->push_back("link");
        actions.push_back(std::move(action));
    }
    void EndLink() override { trace->push_back("/link"); }
    // Only the length of the tween list is recorded; NumberTweenLists gives each list its own
    // length so the trace shows which list was used.
    void ClearPage(const CTweenList& tweens) override { trace->push_back("clear " + std::to_string(tweens.size())); }
    void ShowText(const CTweenList& tweens, bool) override {
        trace->push_back("show " + std::to_string(tweens.size()));
    }
    // The copy shares the trace and takes the properties, so pages laid out from a cloned template
    // still report into the fixture's list.
    std::shared_ptr<IDisplayObject> Clone(bool) const override {
        auto copy = std::make_shared<CTraceLayer>(trace);
        copy->Property() = Property();
        return copy;
    }

    std::shared_ptr<std::vector<std::string>> trace;
    std::vector<CAction> actions;

private:
    // The colour is written as six hex digits, the size as an integer and top with %g. For
    // example, white at 24 and top 60 gives " #FFFFFF 24 top=60", which is kWhite.
    void Note(const std::string& what) {
        char look[64];
        std::snprintf(look, sizeof look, " #%06X %d top=%g", Property().color, Property().size, Property().top);
        trace->push_back(what + look);
    }
};

// The look StartFont produces as Note writes it; most expected trace lines end with it.
constexpr const char* kWhite = "#FFFFFF 24 top=60";

// Top 60 is set so that the page-mode test can tell a forced top of 0 from the font's own top.
CFontProperty StartFont() {
    CFontProperty font = Font(24, 0xFFFFFF);
    font.top = 60;
    return font;
}

// Renders the blocks once into a fresh trace layer, with StartFont as the only font given, and
// returns what was recorded.
std::vector<std::string> Replay(const std::vector<CScriptBlock>& blocks, bool pageMode = false) {
    CBackLog backlog;
    CTraceLayer layer;
    backlog.RenderPage({StartFont()}, blocks, pageMode, layer);
    return *layer.trace;
}

TEST(BackLogReplay, EachBlockKindReplaysAsRecorded) {
    struct CCase {
        const char* what;
        std::vector<CScriptBlock> blocks;
        std::vector<std::string> trace;
    };
    const std::string white = kWhite;
    const CCase cases[] = {
        {"print", {Block("print", {{"data", "Hello"}})}, {"print Hello " + white}},
        {"rt",
         {Block("rt"), Block("rt", {{"omitblankline", "1"}}), Block("rt", {{"omitblankline", "0"}})},
         {"newline", "newline omit", "newline"}},
        {"font and /font",
         {Block("font", {{"color", "0xFF0000"}, {"size", "40"}}), Block("print", {{"data", "red"}}), Block("/font"),
          Block("print", {{"data", "white"}})},
         {"print red #FF0000 40 top=60", "print white " + white}},
        {"nested fonts pop back one at a time",
         {Block("font", {{"color", "0xFF0000"}}), Block("font", {{"size", "30"}}), Block("print", {{"data", "a"}}),
          Block("/font"), Block("print", {{"data", "b"}}), Block("/font"), Block("print", {{"data", "c"}})},
         {"print a #FF0000 30 top=60", "print b #FF0000 24 top=60", "print c " + white}},
        {"/font on the starting font keeps it",
         {Block("/font"), Block("print", {{"data", "still"}})},
         {"print still " + white}},
        {"exclude_backlog keeps the change out",
         {Block("font", {{"color", "0xFF0000"}, {"exclude_backlog", "1"}}), Block("print", {{"data", "plain"}}),
          Block("/font"), Block("print", {{"data", "after"}})},
         {"print plain " + white, "print after " + white}},
        {"exclude_backlog 0 is no exclusion",
         {Block("font", {{"color", "0x00FF00"}, {"exclude_backlog", "0"}}), Block("print", {{"data", "green"}})},
         {"print green #00FF00 24 top=60"}},
        {"ruby collects the prints of its span",
         {Block("ruby", {{"text", "かな"}}), Block("print", {{"data", "漢"}}), Block("print", {{"data", "字"}}),
          Block("/ruby"), Block("print", {{"data", "!"}})},
         {"unit 漢字/かな #FFFFFF 24 top=60", "print ! " + white}},
        {"a second ruby inside a span is ignored",
         {Block("ruby", {{"text", "a"}}), Block("ruby", {{"text", "b"}}), Block("print", {{"data", "X"}}),
          Block("/ruby"), Block("/ruby")},
         {"unit X/a #FFFFFF 24 top=60"}},
        {"a voice line is a link in its own look",
         {Block("voice", {{"id", "voice"}, {"file", "v1"}, {"color", "0x0000FF"}}), Block("print", {{"data", "said"}}),
          Block("/voice"), Block("print", {{"data", "narrated"}})},
         {"link", "print said #0000FF 24 top=60", "/link", "print narrated " + white}},
        {"other blocks are not replayed",
         {Block("scein"), Block("sceout"), Block("fontinit"), Block("indent", {{"pair", "「」"}}), Block("link"),
          Block("/link"), Block("print", {{"data", "x"}})},
         {"print x " + white}},
    };
    // Each case starts from a new backlog and layer, so no font change carries over between cases.
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Replay(c.blocks), c.trace);
    }
}

// In page mode, every print is shown at top 0, even after a font with top 300 or a voice with top
// 200; without page mode, those tops apply.
TEST(BackLogReplay, PageModePutsEveryFontAtTheTopOfItsLayer) {
    const std::vector<CScriptBlock> blocks = {
        Block("print", {{"data", "a"}}), Block("font", {{"top", "300"}}), Block("print", {{"data", "b"}}),
        Block("voice", {{"file", "v"}, {"top", "200"}}), Block("print", {{"data", "c"}})};
    EXPECT_EQ(Replay(blocks, true), (std::vector<std::string>{"print a #FFFFFF 24 top=0", "print b #FFFFFF 24 top=0",
                                                              "link", "print c #FFFFFF 24 top=0"}));
    EXPECT_EQ(Replay(blocks, false),
              (std::vector<std::string>{"print a " + std::string(kWhite), "print b #FFFFFF 24 top=300", "link",
                                        "print c #FFFFFF 24 top=200"}));
}

// Clicking the second link first plays "second", so each action is tied to its own voice block and
// not to the order of the clicks.
TEST(BackLogReplay, ClickingAVoiceLinkPlaysThatVoiceBlockAgain) {
    CBackLog backlog;
    std::vector<CScriptBlock> played;
    backlog.SetVoicePlayer([&played](const CScriptBlock& voice) { played.push_back(voice); });
    CTraceLayer layer;
    backlog.RenderPage({StartFont()},
                       {Block("voice", {{"id", "voice"}, {"file", "first"}}), Block("print", {{"data", "one"}}),
                        Block("/voice"), Block("voice", {{"id", "voice"}, {"file", "second"}}),
                        Block("print", {{"data", "two"}}), Block("/voice")},
                       false, layer);
    // One action for each voice block.
    ASSERT_EQ(layer.actions.size(), 2u);
    layer.actions[1]();
    layer.actions[0]();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].Name(), "voice");
    EXPECT_EQ(played[0].GetParam("file"), "second");
    EXPECT_EQ(played[1].GetParam("file"), "first");
}

// right is fixed at 100. Page height is bottom - top + 1, so Rect(0, 9) is 10 high.
CBackLog::CPage Rect(float top, float bottom, const std::string& annotation = "") {
    CBackLog::CPage page;
    page.top = top;
    page.bottom = bottom;
    page.right = 100;
    page.annotation = annotation;
    return page;
}

std::vector<CScriptBlock> Text(const std::string& data) {
    return {Block("print", {{"data", data}})};
}

// Each tween list of a different length, so the trace tells which one ran.
void NumberTweenLists(CBackLog& backlog) {
    // Lengths 1 to 4 stand for down-in, down-out, up-in and up-out in that order. For example,
    // "clear 2" means the down-out list cleared the page.
    backlog.downIn.assign(1, Tween(CTextLayer::kTweenAlpha, -1, false));
    backlog.downOut.assign(2, Tween(CTextLayer::kTweenAlpha, -1, true));
    backlog.upIn.assign(3, Tween(CTextLayer::kTweenAlpha, -1, false));
    backlog.upOut.assign(4, Tween(CTextLayer::kTweenAlpha, -1, true));
}

TEST(BackLogPages, OlderStopsAtTheFirstPageAndNewerFromTheNewestLeaves) {
    CBackLog backlog;
    NumberTweenLists(backlog);
    auto layer = std::make_shared<CTraceLayer>();
    // OpenInLayer reports failure with true: with no pages, and below with a null layer. The
    // refused call must leave the trace untouched.
    EXPECT_TRUE(backlog.OpenInLayer(layer)); // no page
    EXPECT_TRUE(layer->trace->empty());
    for (const char* text : {"one", "two"})
        backlog.CommitPage({StartFont()}, Text(text), false, Rect(0, 9));
    EXPECT_TRUE(backlog.OpenInLayer(nullptr));
    ASSERT_FALSE(backlog.OpenInLayer(layer));
    EXPECT_EQ(backlog.BoundLayer(), layer);
    struct CStep {
        const char* what;
        bool older;
        bool leaves;
        std::vector<std::string> trace;
    };
    const std::string white = kWhite;
    // Going older clears with down-out and shows with down-in. Going newer clears with up-out and
    // shows with up-in. A step past either end records nothing.
    const CStep steps[] = {
        {"older", true, false, {"clear 2", "print one " + white, "show 1"}},
        {"older on the first page", true, false, {}},
        {"newer", false, false, {"clear 4", "print two " + white, "show 3"}},
        {"newer on the newest page", false, true, {}},
    };
    // Opening clears what the layer held and shows the newest page with the down-in list.
    EXPECT_EQ(*layer->trace, (std::vector<std::string>{"clear 0", "print two " + white, "show 1"}));
    for (const CStep& step : steps) {
        SCOPED_TRACE(step.what);
        layer->trace->clear();
        // The two flags ask for an older or a newer page. The return value is true only when newer
        // is asked for on the newest page, which leaves the backlog.
        EXPECT_EQ(backlog.ScrollPage(step.older, !step.older), step.leaves);
        EXPECT_EQ(*layer->trace, step.trace);
    }
    layer->trace->clear();
    // Closing clears the page with the up-out list (4) and unbinds the layer.
    backlog.Close();
    EXPECT_EQ(*layer->trace, (std::vector<std::string>{"clear 4"}));
    EXPECT_EQ(backlog.BoundLayer(), nullptr);
    EXPECT_FALSE(backlog.IsShown());
}

// The template is 100 high, and that height is the visible height against which the scroll maximum
// is measured.
class BackLogScroll : public ::testing::Test {
protected:
    void SetUp() override {
        auto layer = std::make_shared<CTraceLayer>(m_trace);
        layer->Property().height = 100;
        layer->Property().width = 300;
        m_backlog.SetTemplate(layer);
    }
    void Commit(float top, float bottom, const std::string& text) {
        // Each page's annotation is its own text, so pages can be told apart.
        m_backlog.CommitPage({StartFont()}, Text(text), false, Rect(top, bottom, text));
    }
    // One frame of the layer tree.
    void Frame() { m_backlog.Update(CMatrix2D::Identity(), 1); }
    // The first and last pages in view, or (-1, -1) when none are shown.
    std::pair<int, int> Shown() const { return {m_backlog.FirstShownPage(), m_backlog.LastShownPage()}; }

    std::shared_ptr<std::vector<std::string>> m_trace = std::make_shared<std::vector<std::string>>();
    CBackLog m_backlog;
};

TEST_F(BackLogScroll, PagesAreStackedWithTheMarginsAndTheNewestComesFirst) {
    // Heights 40, 60 and 50 (bottom - top + 1).
    Commit(500, 539, "a");
    Commit(500, 559, "b");
    Commit(510, 559, "c");
    m_backlog.marginTop = 5;
    m_backlog.marginMiddle = 10;
    m_backlog.marginBottom = 7;
    EXPECT_EQ(m_backlog.PageOffset(0), -1); // not laid out before binding
    // Offsets are first computed by Bind; before that, PageOffset gives -1.
    m_backlog.Bind();
    EXPECT_EQ(m_backlog.PageOffset(0), 5);
    EXPECT_EQ(m_backlog.PageOffset(1), 5 + 40 + 10);
    EXPECT_EQ(m_backlog.PageOffset(2), 55 + 60 + 10);
    // Total 125 + 50 + 7 = 182 against a visible height of 100.
    EXPECT_EQ(m_backlog.ScrollMax(), 82);
    // Binding scrolls to the end, so the top is minus the scroll maximum and the newest page is in
    // view.
    EXPECT_EQ(m_backlog.GetTop(), -82);
    Frame();
    // Visible 82..182: page b (55..115) and page c (125..175).
    EXPECT_EQ(Shown(), std::make_pair(1, 2));
    // Only the pages in view are rendered, each laid out at top 0 in its own layer.
    EXPECT_EQ(*m_trace, (std::vector<std::string>{"print b #FFFFFF 24 top=0", "print c #FFFFFF 24 top=0"}));
}

// Five 50-high pages against a view 100 high. At -75, the view covers 75 to 175, which takes in
// pages 1, 2 and 3. A top of 10 is clamped to 0, and -1000 is clamped to -150.
TEST_F(BackLogScroll, TopIsClampedAndPagesComeAndGoWithTheVisibleArea) {
    for (int i = 0; i < 5; ++i)
        Commit(0, 49, std::to_string(i)); // 50 high each: offsets 0, 50, ... 200; total 250
    m_backlog.Bind();
    ASSERT_EQ(m_backlog.ScrollMax(), 150);
    struct CCase {
        float set;
        float top;
        std::pair<int, int> shown;
    };
    const CCase cases[] = {
        {-150, -150, {3, 4}}, {10, 0, {0, 1}}, {-75, -75, {1, 3}}, {-1000, -150, {3, 4}}, {-49, -49, {0, 2}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.set);
        m_backlog.SetTop(c.set);
        EXPECT_EQ(m_backlog.GetTop(), c.top);
        Frame();
        EXPECT_EQ(Shown(), c.shown);
        for (int i = 0; i < 5; ++i) {
            const bool shown = i >= c.shown.first && i <= c.shown.second;
            EXPECT_EQ(m_backlog.Entry(static_cast<std::size_t>(i)).page.shown != nullptr, shown) << i;
        }
    }
    // A page is rendered when it enters, not again while it stays.
    EXPECT_EQ(std::count(m_trace->begin(), m_trace->end(), "print 4 #FFFFFF 24 top=0"), 2);
    // True means refused. After Close no page is shown, and the clear then succeeds.
    EXPECT_TRUE(m_backlog.ClearAll()); // refused while pages are shown
    m_backlog.Close();
    EXPECT_EQ(Shown(), std::make_pair(-1, -1));
    EXPECT_FALSE(m_backlog.ClearAll());
}

// One 30-high page fits within 100, so there is nothing to scroll and a top of -20 is clamped to
// 0.
TEST_F(BackLogScroll, PagesThatFitLeaveNothingToScroll) {
    Commit(0, 29, "short");
    m_backlog.Bind();
    EXPECT_EQ(m_backlog.ScrollMax(), 0);
    m_backlog.SetTop(-20);
    EXPECT_EQ(m_backlog.GetTop(), 0);
    // A page written while the layer is shown is placed after the others.
    Commit(0, 99, "long");
    // With no margins set, the new page starts right after the 30-high page. The total of 130
    // leaves a scroll maximum of 30.
    EXPECT_EQ(m_backlog.PageOffset(1), 30);
    EXPECT_EQ(m_backlog.ScrollMax(), 30);
}

} // namespace
} // namespace velmora::test
