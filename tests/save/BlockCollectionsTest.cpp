// The block collections: the merge rule of the layer block lists, and their copies in the game record.
#include "SaveTestSupport.h"

#include "save/BlockCollections.h"

namespace velmora::test {
namespace {

// Each case starts from the same "bg" list (lyc, two click lyevents, lyprop) and adds one block,
// with "event" as the identity parameter.
TEST(BlockCollections, LayerBlocksMergeIntoTheLastMatchingBlockOrAreAppended) {
    const std::vector<std::string> identity = {"event"};
    struct CCase {
        const char* what;
        CScriptBlock block;
        bool append;
        std::vector<std::string> expected; // the list of "bg" afterwards
    };
    // A merge goes into the last match only: "*last" takes label=*new and gains se, while "*first"
    // is untouched. A tag without the identity parameter on either side counts as equal, so lyprop
    // gains top=9. A block without an id changes nothing, even when append is true.
    const CCase cases[] = {
        {"same tag and identity: parameters copied in, others kept",
         Block("lyevent", {{"id", "bg"}, {"event", "click"}, {"label", "*new"}, {"se", "click.ogg"}}),
         true,
         {"lyc file=bg.png id=bg", "lyevent event=click id=bg label=*first",
          "lyevent event=click id=bg label=*new se=click.ogg", "lyprop id=bg left=3"}},
        {"identity differs: appended",
         Block("lyevent", {{"id", "bg"}, {"event", "rollover"}}),
         true,
         {"lyc file=bg.png id=bg", "lyevent event=click id=bg label=*first", "lyevent event=click id=bg label=*last",
          "lyprop id=bg left=3", "lyevent event=rollover id=bg"}},
        {"identity differs, no append: nothing",
         Block("lyevent", {{"id", "bg"}, {"event", "rollover"}}),
         false,
         {"lyc file=bg.png id=bg", "lyevent event=click id=bg label=*first", "lyevent event=click id=bg label=*last",
          "lyprop id=bg left=3"}},
        {"identity absent in both: equal",
         Block("lyprop", {{"id", "bg"}, {"top", "9"}}),
         true,
         {"lyc file=bg.png id=bg", "lyevent event=click id=bg label=*first", "lyevent event=click id=bg label=*last",
          "lyprop id=bg left=3 top=9"}},
        {"other tag: appended",
         Block("lytween", {{"id", "bg"}, {"event", "click"}}),
         true,
         {"lyc file=bg.png id=bg", "lyevent event=click id=bg label=*first", "lyevent event=click id=bg label=*last",
          "lyprop id=bg left=3", "lytween event=click id=bg"}},
        {"no id: ignored",
         Block("lyevent", {{"event", "click"}, {"label", "*x"}}),
         true,
         {"lyc file=bg.png id=bg", "lyevent event=click id=bg label=*first", "lyevent event=click id=bg label=*last",
          "lyprop id=bg left=3"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        CBlockCollections blocks;
        // Reset starts the list for "bg" with its lyc block, and each Append adds after it in
        // order.
        blocks.layers.Reset("bg", Block("lyc", {{"id", "bg"}, {"file", "bg.png"}}));
        blocks.layers.Append("bg", Block("lyevent", {{"id", "bg"}, {"event", "click"}, {"label", "*first"}}));
        blocks.layers.Append("bg", Block("lyevent", {{"id", "bg"}, {"event", "click"}, {"label", "*last"}}));
        blocks.layers.Append("bg", Block("lyprop", {{"id", "bg"}, {"left", "3"}}));
        // The block's id picks the list. The last argument decides whether a block with no match
        // is appended or dropped.
        blocks.AddLayerBlock(c.block, identity, c.append);
        std::vector<std::string> list;
        // Find is dereferenced without a check because every case keeps the "bg" list.
        for (const CScriptBlock& block : *blocks.layers.Find("bg"))
            list.push_back(BlockTrace(block));
        EXPECT_EQ(list, c.expected);
    }
}

// Every collection survives CopyTo and TakeFrom through a CGameRecord. Layer lists that were reset
// child first come back with the parent first.
TEST(BlockCollections, RecordCopyKeepsEveryCollectionAndPutsParentsFirst) {
    CBlockCollections blocks;
    // "ui.button" is reset before "ui", so only the record's ordering by id can put "ui" first.
    blocks.layers.Reset("ui.button", Block("lyc", {{"id", "ui.button"}}));
    blocks.layers.Reset("ui", Block("lyc", {{"id", "ui"}}));
    blocks.layers.Append("ui", Block("lyprop", {{"id", "ui"}, {"alpha", "128"}}));
    // AddText files the block in textReplay under "message", where it is counted after the copy.
    blocks.AddText("message", Block("print", {{"data", "hi"}}));
    blocks.firstReplayed["message"] = Block("glyph");
    blocks.secondReplayed["message"] = Block("automode");
    blocks.textTweens["message"] = Block("scetween");
    blocks.layout["message"] = Block("prohibit");
    blocks.effects["1"] = Block("seplay", {{"id", "1"}});
    blocks.bgmPlaying = true;
    blocks.bgm = Block("splay");

    CGameRecord record;
    blocks.CopyTo(record);
    CBlockCollections back;
    back.TakeFrom(record);
    std::vector<std::string> replay;
    for (const CScriptBlock& block : back.layers.ReplaySequence())
        replay.push_back(BlockTrace(block));
    // The file keeps the lists by layer id, so the container comes back before the layer below it.
    EXPECT_EQ(replay, (std::vector<std::string>{"lyc id=ui", "lyc id=ui.button", "lyprop alpha=128 id=ui"}));
    EXPECT_EQ(back.textReplay.at("message").size(), 1u);
    EXPECT_EQ(back.firstReplayed.at("message").Name(), "glyph");
    EXPECT_EQ(back.secondReplayed.at("message").Name(), "automode");
    EXPECT_EQ(back.textTweens.at("message").Name(), "scetween");
    EXPECT_EQ(back.layout.at("message").Name(), "prohibit");
    EXPECT_EQ(back.effects.at("1").Name(), "seplay");
    EXPECT_TRUE(back.bgmPlaying);
    EXPECT_EQ(back.bgm.Name(), "splay");

    // ClearText drops the text list of "message"; it was the only one, so textReplay ends up
    // empty.
    back.ClearText("message");
    EXPECT_TRUE(back.textReplay.empty());
    // Clear empties the layers and effects and sets bgmPlaying back to false.
    back.Clear();
    EXPECT_TRUE(back.layers.IsEmpty());
    EXPECT_FALSE(back.bgmPlaying);
    EXPECT_TRUE(back.effects.empty());
}

} // namespace
} // namespace velmora::test
