// The message layers' state in the game record: taken from every layer, and given back to each layer by its name.
#include "SaveTestSupport.h"

#include "save/MessageLayerRecord.h"
#include "text/FontRenderer.h"

namespace velmora::test {
namespace {

// The color feeds the second font, the glyph click layer name and the icon layer name. Because
// std::to_string prints decimal, 0x0000FF yields "glyph255" and "auto255", which makes each
// layer's state distinguishable after a restore.
CMessageLayerState State(std::uint32_t color, bool inTree) {
    CMessageLayerState state;
    state.inTree = inTree;
    state.fonts = {Font(24, 0xFFFFFF), Font(28, color)};
    state.inTweens = {Tween(CTextLayer::kTweenAlpha, 1, false)};
    state.outTweens = {Tween(CTextLayer::kTweenLeft, -8, true), Tween(CTextLayer::kTweenTop, 4, true)};
    state.showTweens = {Tween(CTextLayer::kTweenXScale, 0.5f, false)};
    // An empty hide list is included to check that an empty tween list survives the round trip.
    state.hideTweens = {};
    state.glyph.clickEnabled = true;
    state.glyph.clickLayer = "glyph" + std::to_string(color);
    state.glyph.clickOffset = {3, 4};
    state.icon = {true, "auto" + std::to_string(color)};
    return state;
}

TEST(MessageLayerRecord, EveryLayersStateGoesBackToTheLayerOfItsName) {
    const std::map<std::string, CMessageLayerState> layers = {{"message", State(0xFF0000, true)},
                                                              {"system", State(0x00FF00, false)}};
    CGameRecord record;
    CaptureMessageLayers(layers, record);
    // Only the layer whose state is marked inTree is listed for recreation, so "system" is left
    // out.
    EXPECT_EQ(record.recreateLayers, (CGameRecord::CStrings{"message"}));
    // Font stacks are captured for both layers whether or not they are in the tree.
    EXPECT_EQ(record.fontStacks.size(), 2u);

    // Through a file's stream, as a load gets it.
    CSerializer writer;
    WriteGameRecord(writer, record);
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
    CGameRecord loaded;
    CSaveError error;
    ASSERT_FALSE(ReadGameRecord(reader, loaded, error));

    for (const auto& [name, saved] : layers) {
        SCOPED_TRACE(name);
        CMessageLayerState state;
        // A bare text layer with no fonts is restored. Its property must then take the color and
        // the size 28 of the stack's last font, fonts[1].
        state.layer = std::make_shared<CLinkableTextLayer>(
            std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>>{}, nullptr), nullptr);
        RestoreMessageLayer(loaded, name, state);
        ASSERT_EQ(state.fonts.size(), 2u);
        EXPECT_EQ(state.fonts[1].color, saved.fonts[1].color);
        EXPECT_EQ(state.layer->Property().color, saved.fonts[1].color);
        EXPECT_EQ(state.layer->Property().size, 28);
        EXPECT_EQ(state.inTweens.size(), 1u);
        ASSERT_EQ(state.outTweens.size(), 2u);
        EXPECT_EQ(state.outTweens[1].target, CTextLayer::kTweenTop);
        EXPECT_EQ(state.showTweens[0].difference, 0.5f);
        EXPECT_TRUE(state.hideTweens.empty());
        EXPECT_EQ(state.glyph.clickLayer, saved.glyph.clickLayer);
        EXPECT_EQ(state.glyph.clickOffset, (TPoint<int>{3, 4}));
        EXPECT_EQ(state.icon.layer, saved.icon.layer);
    }

    // A layer the record does not name keeps what it has.
    CMessageLayerState other = State(0x0000FF, false);
    // A name the record lacks leaves the state as it was. The third color, 0x0000FF, and "auto255"
    // remain.
    RestoreMessageLayer(loaded, "other", other);
    EXPECT_EQ(other.fonts[1].color, 0x0000FFu);
    EXPECT_EQ(other.icon.layer, "auto255");
}

} // namespace
} // namespace velmora::test
