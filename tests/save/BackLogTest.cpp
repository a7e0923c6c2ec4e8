// The backlog's data side: which pages are kept, the page limit, fonts left out of pages, the page-by-page
// position, pages handed over by the recorder of the message layers, and its saved form.
#include "SaveTestSupport.h"

#include "save/BackLog.h"

namespace velmora::test {
namespace {

// Builds a page that carries only an annotation, so entries can be told apart by it; the rest of
// the page keeps its defaults.
CBackLog::CPage Page(const std::string& annotation) {
    CBackLog::CPage page;
    page.annotation = annotation;
    return page;
}

// One print block with the given data, which is the least a page needs for the backlog to keep it.
std::vector<CScriptBlock> Text(const std::string& data) {
    return {Block("print", {{"data", data}})};
}

// A page is kept only if its blocks hold text. The font and rt blocks alone, or no blocks at all,
// leave the count at zero.
TEST(BackLog, PageWithoutTextIsNotKept) {
    CBackLog backlog;
    backlog.CommitPage({}, {Block("font", {{"color", "FF0000"}}), Block("rt")}, true, Page("fonts only"));
    backlog.CommitPage({}, {}, true, Page("empty"));
    EXPECT_EQ(backlog.PageCount(), 0u);
    backlog.CommitPage({}, Text("a line"), true, Page("text"));
    EXPECT_EQ(backlog.PageCount(), 1u);
}

// The limit is 101 pages. Committing page 102 drops entry 0 ("1"), so the count stays 101, entry 0
// becomes "2" and entry 100 is "102".
TEST(BackLog, ThePageAfterTheLimitPushesOutTheOldest) {
    CBackLog backlog;
    for (int i = 1; i <= 101; ++i)
        backlog.CommitPage({}, Text("line"), true, Page(std::to_string(i)));
    EXPECT_EQ(backlog.PageCount(), 101u);
    EXPECT_EQ(backlog.Entry(0).page.annotation, "1");
    backlog.CommitPage({}, Text("line"), true, Page("102"));
    EXPECT_EQ(backlog.PageCount(), 101u);
    EXPECT_EQ(backlog.Entry(0).page.annotation, "2");
    EXPECT_EQ(backlog.Entry(100).page.annotation, "102");
}

TEST(BackLog, WithoutIncludeFontThePageKeepsItsStartingFont) {
    const std::vector<CScriptBlock> recorded = {Block("fontinit"), Block("font", {{"color", "FF0000"}}),
                                                Block("print", {{"data", "red"}}), Block("/font"), Block("rt")};
    // When includeFont is false, fontinit, font and /font are dropped and only print and rt
    // remain. In both runs startFonts keeps the single white font given as the first argument.
    for (const bool includeFont : {false, true}) {
        SCOPED_TRACE(includeFont);
        CBackLog backlog;
        // The first argument is the fonts in force when the page began; they are stored apart from
        // the recorded blocks.
        backlog.CommitPage({Font(24, 0xFFFFFF)}, recorded, includeFont, Page(""));
        std::vector<std::string> names;
        for (const CScriptBlock& block : backlog.Entry(0).blocks)
            names.push_back(block.Name());
        const std::vector<std::string> all = {"fontinit", "font", "print", "/font", "rt"};
        const std::vector<std::string> textOnly = {"print", "rt"};
        EXPECT_EQ(names, includeFont ? all : textOnly);
        ASSERT_EQ(backlog.Entry(0).startFonts.size(), 1u);
        EXPECT_EQ(backlog.Entry(0).startFonts[0].color, 0xFFFFFFu);
    }
}

// The recorder keeps one page per layer name. SetStartFonts sets its fonts, Record appends blocks,
// and EndPage hands back the finished page and begins the next one in the fonts it is given.
TEST(BackLog, RecordedPageIsCommittedWithTheFontsItBeganWith) {
    CMessagePageRecorder recorder;
    recorder.SetStartFonts("message", {Font(20, 0x00FF00)});
    recorder.Record("message", Block("print", {{"data", "first page"}}));
    recorder.Record("message", Block("rp"));
    // The page in progress is not in the backlog until it ends.
    CBackLog backlog;
    ASSERT_NE(recorder.PageInProgress("message"), nullptr);
    EXPECT_EQ(recorder.PageInProgress("message")->blocks.size(), 2u);
    EXPECT_EQ(backlog.PageCount(), 0u);
    // This overload commits the page that EndPage returns, with the green fonts it started with.
    // The blue fonts passed to EndPage go to the next page instead.
    backlog.CommitPage(recorder.EndPage("message", {Font(30, 0x0000FF)}), false, Page("end"));
    ASSERT_EQ(backlog.PageCount(), 1u);
    EXPECT_EQ(backlog.Entry(0).startFonts[0].color, 0x00FF00u);
    EXPECT_EQ(backlog.Entry(0).blocks[0].GetParam("data"), "first page");
    // The next page starts in the fonts in force at the end.
    EXPECT_EQ(recorder.PageInProgress("message")->startFonts[0].color, 0x0000FFu);
}

// Open gives -1 and leaves the backlog hidden while it has no pages. With three pages it opens on
// the newest, index 2.
TEST(BackLog, ScrollingStopsAtTheOldestPageAndLeavesAfterTheNewest) {
    CBackLog backlog;
    EXPECT_EQ(backlog.Open(), -1);
    EXPECT_FALSE(backlog.IsShown());
    for (int i = 0; i < 3; ++i)
        backlog.CommitPage({}, Text("line"), true, Page(std::to_string(i)));
    EXPECT_EQ(backlog.Open(), 2);
    EXPECT_TRUE(backlog.ClearAll()); // refused while shown
    EXPECT_EQ(backlog.PageCount(), 3u);
    // Starting from page 2, two older steps show 1 and then 0, and a third stays at 0. Newer steps
    // show 1 and then 2, and one more leaves while CurrentPage remains 2.
    const std::pair<bool, CBackLog::EScroll> steps[] = {
        {true, CBackLog::kScrollShowPage},  {true, CBackLog::kScrollShowPage},  {true, CBackLog::kScrollStay},
        {false, CBackLog::kScrollShowPage}, {false, CBackLog::kScrollShowPage}, {false, CBackLog::kScrollLeave}};
    const int pages[] = {1, 0, 0, 1, 2, 2};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].first ? backlog.ScrollOlder() : backlog.ScrollNewer(), steps[i].second);
        EXPECT_EQ(backlog.CurrentPage(), pages[i]);
    }
    // Once the backlog is closed, ClearAll is no longer refused: it returns false and empties the
    // pages.
    backlog.Close();
    EXPECT_FALSE(backlog.ClearAll());
    EXPECT_EQ(backlog.PageCount(), 0u);
}

// A round trip through the keyed serializer of two pages, with their fonts, blocks and rectangle,
// and the four tween lists, one of them empty.
TEST(BackLog, PagesFontsBlocksAndTweensComeBack) {
    CBackLog saved;
    CBackLog::CPage page = Page("scene 2");
    page.left = 10;
    page.top = 20;
    page.right = 300.5f;
    page.bottom = 80;
    saved.CommitPage({Font(24, 1), Font(28, 2)}, {Block("print", {{"data", "one"}}), Block("rt")}, true, page);
    saved.CommitPage({Font(18, 3)}, {Block("voice", {{"file", "v1.ogg"}}), Block("print", {{"data", "two"}})}, true,
                     Page(""));
    saved.downIn = {Tween(CTextLayer::kTweenAlpha, 1, false)};
    saved.downOut = {Tween(CTextLayer::kTweenLeft, -20, true)};
    saved.upIn = {Tween(CTextLayer::kTweenTop, 5, false), Tween(CTextLayer::kTweenTop, 6, false)};
    saved.upOut = {};
    CSerializer writer;
    writer.WriteObject(saved);
    CSerializer reader;
    // The test requires Attach to return false before anything is read.
    ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
    CBackLog loaded;
    // This page must not survive the load: ReadObject replaces the pages, so the count is 2 and
    // not 3.
    loaded.CommitPage({}, Text("replaced"), true, Page("replaced"));
    reader.ReadObject(loaded);
    ASSERT_EQ(loaded.PageCount(), 2u);
    const CBackLog::CEntry& first = loaded.Entry(0);
    EXPECT_EQ(first.page.annotation, "scene 2");
    EXPECT_EQ(first.page.right, 300.5f);
    // Height is 61 for top 20 and bottom 80, one more than their difference. Right keeps its
    // fraction of 300.5 exactly.
    EXPECT_EQ(first.page.Height(), 61);
    ASSERT_EQ(first.startFonts.size(), 2u);
    EXPECT_EQ(first.startFonts[1].color, 2u);
    ASSERT_EQ(first.blocks.size(), 2u);
    EXPECT_EQ(first.blocks[1].Name(), "rt");
    EXPECT_EQ(loaded.Entry(1).blocks[0].GetParam("file"), "v1.ogg");
    EXPECT_EQ(loaded.Entry(1).startFonts[0].color, 3u);
    EXPECT_EQ(loaded.downIn.size(), 1u);
    EXPECT_EQ(loaded.downOut[0].difference, -20);
    EXPECT_EQ(loaded.upIn.size(), 2u);
    EXPECT_TRUE(loaded.upOut.empty());
}

} // namespace
} // namespace velmora::test
